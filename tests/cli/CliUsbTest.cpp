// vantle-cli usb, and run of a USB task without a drive letter, run as a program.

#include "platform/LineFile.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskLogHeader.h"
#include "tests/cli/CliTestSupport.h"
#include "usb/UsbDevices.h"
#include "usb/UsbIdentity.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <sstream>

namespace vantle {
namespace {

using test::CliOutcome;
using test::runCli;
using test::TempProgramFolder;

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> parts;
    std::stringstream in(line);
    for (std::string part; std::getline(in, part, '\t');) parts.push_back(part);
    return parts;
}

TEST(CliUsb, PrintsTheDriveMapFromCThenTheDeviceList)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    const CliOutcome result = runCli(folder, {"usb"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("C:\t/\tfixed\n", 0), 0u) << result.out;

    // Every drive line is letter, host folder and type; USB letters are removable; the device
    // list, when there is one, begins with its two counters.
    std::stringstream lines(result.out);
    bool inList = false;
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> parts = fields(line);
        ASSERT_FALSE(parts.empty()) << line;
        if (!inList && parts[0].size() == 2 && parts[0][1] == ':') {
            ASSERT_EQ(parts.size(), 3u) << line;
            EXPECT_EQ(parts[2], parts[0] == "C:" ? "fixed" : "removable") << line;
            continue;
        }
        if (!inList) {
            EXPECT_EQ(parts[0], "Count") << line;
        }
        inList = true;
        EXPECT_EQ(parts.size(), 2u) << line;
    }

    const CliOutcome extra = runCli(folder, {"usb", "more"});
    EXPECT_EQ(extra.code, 2);
    EXPECT_NE(extra.err.find("Usage: vantle-cli"), std::string::npos);
}

/// A manual USB Sync task bound to a stick that no machine has, from data/src to USB:\...dst.
class CliUsbRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.valid());
        folder.makeFolder("Task");
        folder.makeFolder("Log");
        folder.write("data/src/a.txt", "alpha");
        folder.makeFolder("data/dst");

        TaskDefinition d = TaskDefinition::newTask();
        d.typeCode = TaskCodes::Usb;
        d.modeCode = TaskCodes::Sync;
        d.source = folder.win("data/src");
        d.target = folder.win("data/dst");
        d.usbIdentity = BoundIdentity(DigestText("-123456789012345"),
                                      DigestText("USBSTOR\\Disk&Ven_Nobody&Prod_Nothing&Rev_0.00\\none&0"));
        const RegionalFormats formats;
        const TDateTime made = encodeDate(2010, 3, 1);
        ASSERT_TRUE(writeLineFile(folder.fs(), folder.win("Task/Stick.tsk"),
                                  taskFileLines(d, {TaskEditor::PropertyDialog, true}, made, formats)));
        ASSERT_TRUE(writeLineFile(folder.fs(), folder.win("Log/Stick.log"),
                                  TaskLogHeader::lines(folder.win("Log/Stick.log"), made, made, formats)));
        m_log = folder.read("Log/Stick.log");
    }

    TempProgramFolder folder;
    std::string m_log;
};

TEST_F(CliUsbRunTest, WithoutItsStickTheRunFailsWithTheManualRunsMessage)
{
    const CliOutcome result = runCli(folder, {"run", "Stick"});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("vantle-cli: ") + kNoUsbStorageMessage + "\n");
    // Nothing ran: no copy, no stamp.
    EXPECT_FALSE(folder.exists("data/dst/a.txt"));
    EXPECT_EQ(folder.read("Log/Stick.log"), m_log);
}

TEST_F(CliUsbRunTest, WithADriveLetterTheStickIsNotLookedFor)
{
    // The root file system is C:, where the stored USB:\ target then lies.
    const CliOutcome result = runCli(folder, {"run", "Stick", "--drive", "C"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(folder.read("data/dst/a.txt"), "alpha");
    EXPECT_NE(folder.read("Log/Stick.log"), m_log);
}

}  // namespace
}  // namespace vantle
