#pragma once

// The wizard on a temporary program folder, with a source folder, a target folder and
// optionally a USB stick (a host folder mapped as D:), and fakes for the rest.

#include "platform/Digest.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/HostFolder.h"
#include "tests/support/WindowTestSupport.h"
#include "wizard/TfrmWizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace vantle::test {

inline const std::string kWizardStick = "USBSTOR\\Disk&Ven_Test&Prod_Stick&Rev_1.00\\0001&0";

/// 5 March 2010 14:07:09, the clock of every wizard test.
inline TDateTime wizardNow() { return encodeDate(2010, 3, 5) + encodeTime(14, 7, 9); }

struct WizardHarness {
    explicit WizardHarness(bool stick = false)
    {
        for (const char* folder : {"prog/Task", "prog/Log", "src/sub", "dst", "stick/Backup"})
            std::filesystem::create_directories(root.host(folder));
        writeHostFile(root.host("src/a.txt"), "a");
        writeHostFile(root.host("src/sub/b.doc"), "b");
        if (stick) usb.setVolumes({{root.host("stick"), kWizardStick}});
        drives.update(usb.volumes());
        fs = makeHostFileSystem(drives);
        folders = std::make_unique<ScriptedFolderChooser>(usb.volumes());
    }
    ~WizardHarness()
    {
        // Nothing that a test left open outlives it.
        wizard.reset();
    }

    /// The program folder, the source and the target in Windows form.
    std::string program() const { return root.win("prog") + "\\"; }
    std::string source() const { return root.win("src"); }
    std::string target() const { return root.win("dst"); }

    TfrmWizard& make(const std::string& name = "Docs")
    {
        WizardServices services{*fs, clock, RegionalFormats{}, messages, *folders, usb, random, program()};
        wizard = std::make_unique<TfrmWizard>(services, name);
        wizard->show();
        return *wizard;
    }

    template <typename T>
    T* child(const char* name) const
    {
        auto* found = wizard->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no control %s", name);
        return found;
    }
    QTabWidget* pages() const { return child<QTabWidget>("PageControl1"); }
    int current() const { return pages()->currentIndex(); }
    void click(const char* name) const { child<QAbstractButton>(name)->click(); }
    void next() const { click("btnNext"); }
    void prev() const { click("btnPrev"); }
    void type(const char* field, const std::string& text) const
    {
        auto* edit = child<QLineEdit>(field);
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }

    /// From step 1, builds the steps up to `step` (1 to 6), typing the source and target
    /// folders on step 2 unless they hold something already.
    void buildTo(int step)
    {
        while (wizard->stepCount() < step) {
            if (current() == 1 && child<QLineEdit>("edSource")->text().isEmpty()) type("edSource", source());
            if (current() == 1 && child<QLineEdit>("edTarget")->text().isEmpty()) type("edTarget", target());
            next();
        }
    }
    /// Builds every step and presses Finish.
    void finish()
    {
        buildTo(6);
        pages()->setCurrentIndex(5);
        next();
    }

    bool taskExists(const std::string& name = "Docs") const
    {
        return std::filesystem::exists(root.host("prog/Task/" + name + ".tsk"));
    }
    bool logExists(const std::string& name = "Docs") const
    {
        return std::filesystem::exists(root.host("prog/Log/" + name + ".log"));
    }
    std::vector<std::string> taskLines(const std::string& name = "Docs") const
    {
        return crlfLines(readHostFile(root.host("prog/Task/" + name + ".tsk")));
    }
    std::vector<std::string> logLines(const std::string& name = "Docs") const
    {
        return crlfLines(readHostFile(root.host("prog/Log/" + name + ".log")));
    }
    /// The section that line `pointer` of the task file points at, `count` lines of it.
    std::vector<std::string> section(std::size_t pointer, std::size_t count) const
    {
        const auto lines = taskLines();
        const std::size_t start = std::stoul(lines.at(pointer));
        return {lines.begin() + static_cast<std::ptrdiff_t>(start),
                lines.begin() + static_cast<std::ptrdiff_t>(start + count)};
    }

    static std::vector<std::string> crlfLines(const std::string& bytes)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(bytes.substr(start, end - start));
        if (start != bytes.size()) lines.push_back("<unterminated>" + bytes.substr(start));
        return lines;
    }

    TempHostFolder root{"vantle-wizard"};
    FakeUsbSource usb;
    DriveMap drives;
    std::unique_ptr<IFileSystem> fs;
    FakeClock clock{wizardNow()};
    ScriptedMessageBox messages;
    std::unique_ptr<ScriptedFolderChooser> folders;
    Random random{7};
    std::unique_ptr<TfrmWizard> wizard;
};

}  // namespace vantle::test
