#pragma once

#include <string>

namespace vantle {

class IFileSystem;
class IMessageBox;
class IUsbSource;
class Random;

/// The bind file written by the latest Bind of one edit (one opening of the task property dialog
/// or one run of the wizard). Every bind dialog of the edit shares it: a second Bind replaces
/// that file under the same name, and the edit's Cancel deletes it.
class PendingBindFile {
public:
    bool has() const { return !m_path.empty(); }
    /// Windows path of the file, e.g. E:\bind0.bid; empty when the edit has none.
    const std::string& path() const { return m_path; }
    void set(std::string path) { m_path = std::move(path); }
    /// Cancel of the edit: deletes the file, and the edit has none any more.
    void discard(IFileSystem& fs);

private:
    std::string m_path;
};

/// What binding needs of the system.
struct BindServices {
    IFileSystem& fs;
    const IUsbSource& usb;
    IMessageBox& messages;
    Random& random;
};

/// The drive part of a target folder: "E:" for a path that begins with a letter and a colon,
/// \\server\share for a network path, empty otherwise.
std::string DriveOfPath(const std::string& path);

/// The content of a new bind file: decimal texts of pseudo-random numbers, with "1.1" after a
/// number that leaves the text between 200 and 210 characters long, until it is longer than
/// 1020 characters (or after 500 numbers).
std::string BindFileContent(Random& random);

/// Writes the bind file of the edit into the root of `drive` ("E:"): replaces the pending one
/// under its own name, or takes the first free name bind<N>.bid and makes it the pending one.
/// Shows a message and returns false when the file cannot be created or written.
bool WriteBindFile(BindServices& services, const std::string& drive, PendingBindFile& pending);

/// The Bind button: binds the one USB storage device present to the task by writing a bind
/// file on `drive` and replacing `identity` with the bound identity. Shows what happened;
/// returns true when the device is bound.
bool BindDevice(BindServices& services, const std::string& drive, PendingBindFile& pending,
                std::string& identity);

}  // namespace vantle
