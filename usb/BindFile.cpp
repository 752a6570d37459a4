#include "usb/BindFile.h"

#include <clocale>

#include "platform/Digest.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "usb/UsbIdentity.h"
#include "usb/UsbStorage.h"

namespace vantle {

namespace {

constexpr int kMostNumbers = 500;
constexpr std::size_t kEnoughCharacters = 1020;
// A zero byte in a fresh bind file's digest would shift the device part; the file is written
// again until its creation time gives a whole digest. Each try has a chance of about 95 %, but
// files made in one burst can share a creation time, so allow many.
constexpr int kMostWrites = 10000;
constexpr std::size_t kWholeDigest = 16;

void inform(IMessageBox& messages, const std::string& text)
{
    messages.show(text, {}, MsgKind::Information, MsgButtons::Ok);
}

bool nameIsTaken(const IFileSystem& fs, const std::string& path)
{
    return fs.fileExists(path) || fs.directoryExists(path);
}

bool writeOnce(BindServices& services, const std::string& path)
{
    auto stream = services.fs.createWhole(path);
    if (!stream) {
        inform(services.messages, "Build up bind files error! \nPlease check your USB storage!");
        return false;
    }
    const std::string content = BindFileContent(services.random);
    if (!stream->write(content.data(), content.size()) || !stream->commit()) {
        inform(services.messages, "Write to bind files error!");
        return false;
    }
    return true;
}

}  // namespace

void PendingBindFile::discard(IFileSystem& fs)
{
    if (has()) fs.deleteFile(m_path);
    m_path.clear();
}

std::string DriveOfPath(const std::string& path)
{
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':') return path.substr(0, 2);
    if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
        const std::size_t serverEnd = path.find('\\', 2);
        if (serverEnd == std::string::npos || serverEnd == 2) return {};
        const std::size_t shareEnd = path.find('\\', serverEnd + 1);
        if (shareEnd == serverEnd + 1) return {};
        return path.substr(0, shareEnd);
    }
    return {};
}

std::string BindFileContent(Random& random)
{
    // The real number 1.1 as the user's number format writes it ("1,1" where the decimal
    // separator is a comma).
    const std::string onePointOne = std::string("1") + std::localeconv()->decimal_point + "1";
    std::string text;
    for (int i = 0; i < kMostNumbers; ++i) {
        text += std::to_string(random.next());
        if (text.size() > 200 && text.size() < 210) text += onePointOne;
        if (text.size() > kEnoughCharacters) break;
    }
    return text;
}

bool WriteBindFile(BindServices& services, const std::string& drive, PendingBindFile& pending)
{
    std::string path;
    if (pending.has()) {
        path = pending.path();
        services.fs.deleteFile(path);
    } else {
        for (unsigned n = 0;; ++n) {
            path = drive + "\\bind" + std::to_string(n) + ".bid";
            if (!nameIsTaken(services.fs, path)) break;
        }
        pending.set(path);
    }
    if (!writeOnce(services, path)) return false;
    for (int tries = 1;; ++tries) {
        const std::string created = CreationTimeText(services.fs, path);
        const bool whole = !created.empty() && DigestText(created).size() == kWholeDigest;
        if (whole) return true;
        // A digest still cut short after the last try would make a binding that never matches.
        if (created.empty() || tries >= kMostWrites) {
            inform(services.messages, "Write to bind files error!");
            return false;
        }
        services.fs.deleteFile(path);
        if (!writeOnce(services, path)) return false;
    }
}

bool BindDevice(BindServices& services, const std::string& drive, PendingBindFile& pending,
                std::string& identity)
{
    USBSTORlst list;
    if (!ReadUsbStorList(services.usb, list)) {
        inform(services.messages, "System can't find USB storage!");
        return false;
    }
    if (list.count > 3) {
        inform(services.messages, "Find more than one USB storage in the system!");
        return false;
    }
    std::string device;
    for (std::size_t i = 0; i < list.walkSize(); ++i) {
        if (!IsCounterText(list.items[i])) {
            device = list.items[i];
            break;
        }
    }
    const std::string deviceDigest = DigestText(device);
    if (!WriteBindFile(services, drive, pending)) return false;
    identity = BoundIdentity(DigestText(CreationTimeText(services.fs, pending.path())), deviceDigest);
    inform(services.messages, "Build " + pending.path() + "\nOperation success!");
    return true;
}

}  // namespace vantle
