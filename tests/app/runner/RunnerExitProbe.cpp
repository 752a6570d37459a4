// A program that ends while run requests are in progress: its arguments are a host program
// folder, the milliseconds its event loop runs, and the task names to request silently.

#include "app/ProgramFolder.h"
#include "app/runner/Runner.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QTimer>

#include <iostream>
#include <string>

namespace {

class PrintedBox final : public vantle::IMessageBox {
public:
    vantle::MsgAnswer show(const std::string& text, const std::string&, vantle::MsgKind,
                           vantle::MsgButtons) override
    {
        std::cout << text << '\n';
        return vantle::MsgAnswer::Ok;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3) return 2;
    vantle::DriveMap drives;
    const auto fs = vantle::makeHostFileSystem(drives);
    const auto programFolder = vantle::programFolderFromHost(drives, argv[1]);
    if (!programFolder) return 2;
    vantle::SystemClock clock;
    PrintedBox box;
    {
        vantle::Runner runner({*fs, clock, vantle::RegionalFormats{}, *programFolder, box});
        for (int i = 3; i < argc; ++i) runner.StartRun(argv[i], false, std::nullopt);
        QTimer::singleShot(std::stoi(argv[2]), &application, &QCoreApplication::quit);
        application.exec();
    }
    return 0;
}
