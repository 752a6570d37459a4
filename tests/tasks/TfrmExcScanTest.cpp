// The file extension chooser, offscreen, on real source folders.

#include "tasks/TfrmExcScan.h"
#include "tests/support/WindowTestSupport.h"
#include "tests/tasks/EditorTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantle {

namespace {

using Strings = std::vector<std::string>;
using test::writeHostFile;

// Finds the extension list by its object name.
QListWidget* listOf(TfrmExcScan& dialog) { return test::control<QListWidget>(dialog, "lstExc"); }

Strings items(TfrmExcScan& dialog)
{
    Strings texts;
    for (int row = 0; row < listOf(dialog)->count(); ++row)
        texts.push_back(listOf(dialog)->item(row)->text().toStdString());
    return texts;
}

Strings tickedItems(TfrmExcScan& dialog)
{
    Strings texts;
    for (int row = 0; row < listOf(dialog)->count(); ++row) {
        if (listOf(dialog)->item(row)->checkState() == Qt::Checked)
            texts.push_back(listOf(dialog)->item(row)->text().toStdString());
    }
    return texts;
}

// Requires exactly one item with this exact text. QCOMPARE returns from the helper on a mismatch,
// so nothing is ticked then.
void tick(TfrmExcScan& dialog, const std::string& text)
{
    const auto found = listOf(dialog)->findItems(QString::fromStdString(text), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    found.first()->setCheckState(Qt::Checked);
}

}  // namespace

class TfrmExcScanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With sorting off the list keeps the order in which the search found the extensions.
    void showsItsControls()
    {
        test::SourceTree tree;
        TfrmExcScan dialog(tree.fs(), tree.win(), false, {});
        QCOMPARE(test::control<QLabel>(dialog, "Label1")->text(),
                 QStringLiteral("Choose the file externtion for list:"));
        QCOMPARE(test::control<QPushButton>(dialog, "btnOK")->text(), QStringLiteral("&OK"));
        QCOMPARE(test::control<QPushButton>(dialog, "btnCancel")->text(), QStringLiteral("&Cancel"));
        QVERIFY(!listOf(dialog)->isSortingEnabled());
    }

    // A name with no dot gives the empty extension and one ending in a dot gives ".". Only the
    // last dot counts, folder names never add an extension, and without subfolders files below the
    // source are ignored.
    void offersTheExtensionsFound_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("a name without a dot and one ending in a dot")
            << QStringList{"README", "odd."} << QStringList{} << false << QStringList{"", "."};
        QTest::newRow("the last dot counts")
            << QStringList{"archive.tar.gz"} << QStringList{} << false << QStringList{".gz"};
        QTest::newRow("a folder with a dot contributes nothing")
            << QStringList{} << QStringList{"pics.old", ".config"} << true << QStringList{};
        QTest::newRow("without subfolders only the source's own files")
            << QStringList{"top.c", "deep/inner.h"} << QStringList{} << false << QStringList{".c"};
        QTest::newRow("with subfolders the files below too")
            << QStringList{"deep/er/inner.h"} << QStringList{} << true << QStringList{".h"};
        QTest::newRow("a missing source offers nothing")
            << QStringList{} << QStringList{} << true << QStringList{};
    }

    void offersTheExtensionsFound()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(bool, subfolders);
        QFETCH(QStringList, offered);
        test::SourceTree tree;
        for (const QString& file : files) writeHostFile(tree.host("src/" + file.toStdString()), "x");
        for (const QString& folder : folders)
            std::filesystem::create_directories(tree.host("src/" + folder.toStdString()));
        // Only the missing-source row has neither files nor folders, so only that row passes a
        // path that does not exist.
        const bool missing = files.isEmpty() && folders.isEmpty();
        TfrmExcScan dialog(tree.fs(), tree.win(missing ? "nothing" : "src"), subfolders, {});
        // In the order of the search (the walk below checks that order): compared sorted here.
        Strings expected;
        for (const QString& text : offered) expected.push_back(text.toStdString());
        Strings found = items(dialog);
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(found, expected);
    }

    // Extensions are kept case-sensitive and listed once each, in the order a depth-first walk
    // first meets them: a folder is entered where it is listed, before the entries after it. The
    // folder readonly.dir has no write permission but is still entered, and its own name adds no
    // ".dir". That gives 6 items.
    void exactCaseItemsInTheOrderADepthFirstWalkFindsThem()
    {
        test::SourceTree tree;
        for (const char* file : {"a.txt", "b.TXT", "c.txt", "one/x.md", "one/two/y.txt", "one/two/z.PNG",
                                 "three/w.md", "three/v.cpp", "u.cpp", "readonly.dir/r.rs"})
            writeHostFile(tree.host(std::string("src/") + file), "x");
        // A folder that is not writable is a folder all the same.
        std::filesystem::permissions(tree.host("src/readonly.dir"),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // The expected order from the host's own listing of the same folders, walked depth first.
        Strings expected;
        const std::function<void(const std::filesystem::path&)> walk =
            [&](const std::filesystem::path& folder) {
                for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                    if (entry.is_directory()) {
                        walk(entry.path());
                        continue;
                    }
                    const std::string extension = entry.path().extension().string();
                    if (std::find(expected.begin(), expected.end(), extension) == expected.end())
                        expected.push_back(extension);
                }
            };
        walk(tree.host("src"));
        TfrmExcScan dialog(tree.fs(), tree.win("src"), true, {});
        QCOMPARE(items(dialog), expected);
        QCOMPARE(items(dialog).size(), std::size_t{6});  // .txt .TXT .md .PNG .cpp .rs and no more
        // Write permission comes back so the tree's cleanup can delete inside the folder.
        std::filesystem::permissions(tree.host("src/readonly.dir"), std::filesystem::perms::owner_all);
    }

    void aLinkCountsWithItsExtensionAndIsNotEntered()
    {
        // A run never enters a link and filters it by its name's extension: the chooser offers
        // the same.
        test::SourceTree tree;
        // target.dir lies outside src, so inner.rs is reachable from src only through the link.
        tree.files({"target.dir/inner.rs"});
        std::filesystem::create_directories(tree.host("src"));
        std::filesystem::create_directory_symlink(tree.host("target.dir"), tree.host("src/linked.dir"));
        TfrmExcScan dialog(tree.fs(), tree.win("src"), true, {});
        QCOMPARE(items(dialog), Strings{".dir"});
    }

    // Three of the four entries match items: ".TXT" and ".txt" by exact case, and "" for README.
    // After OK the list holds the ticked items in item order, so ".pdf" is gone and the unticked
    // ".doc" is left out.
    void ticksRestoredAndTheListInItemOrder()
    {
        test::SourceTree tree;
        tree.files({"src/a.txt", "src/b.TXT", "src/README", "src/d.doc"});
        // .pdf no longer occurs; the empty entry stands for README.
        const Strings list = {".pdf", ".TXT", "", ".txt"};
        TfrmExcScan dialog(tree.fs(), tree.win("src"), false, list);
        QCOMPARE(tickedItems(dialog).size(), std::size_t{3});
        QCOMPARE(dialog.list(), list);  // untouched until OK
        dialog.btnOKClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        Strings inItemOrder;
        for (const auto& item : items(dialog)) {
            if (item != ".doc") inItemOrder.push_back(item);
        }
        QCOMPARE(dialog.list(), inItemOrder);
    }

    // ".doc" matches no item and nothing else is ticked, so OK empties the list.
    void okWithNothingTickedEmptiesTheList()
    {
        test::SourceTree tree;
        tree.files({"src/a.txt"});
        TfrmExcScan dialog(tree.fs(), tree.win("src"), false, {".doc"});
        dialog.btnOKClick();
        QCOMPARE(dialog.list(), Strings{});
    }

    // Makefile has no dot, so its item is the empty text, and ticking it stores one empty entry.
    void tickingTheEmptyItemGivesAnEmptyEntry()
    {
        test::SourceTree tree;
        tree.files({"src/Makefile"});
        TfrmExcScan dialog(tree.fs(), tree.win("src"), false, {});
        tick(dialog, "");
        dialog.btnOKClick();
        QCOMPARE(dialog.list(), Strings{""});
    }

    // Cancel keeps the old list, the ".gone" entry too, even though ".txt" was ticked.
    void cancelKeepsTheList()
    {
        test::SourceTree tree;
        tree.files({"src/a.txt", "src/b.c"});
        TfrmExcScan dialog(tree.fs(), tree.win("src"), false, {".c", ".gone"});
        tick(dialog, ".txt");
        dialog.show();
        QTest::mouseClick(test::control<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.list(), (Strings{".c", ".gone"}));
    }

    // The list holds focus with row 0 current, so one Down makes row 1 current. Its text depends
    // on the search order, so the expected list reads it back from the item.
    void worksFromTheKeyboardAlone()
    {
        test::SourceTree tree;
        tree.files({"src/a.txt", "src/sub/b.c"});
        TfrmExcScan dialog(tree.fs(), tree.win("src"), true, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListWidget* list = listOf(dialog);
        QCOMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 1);
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), test::control<QPushButton>(dialog, "btnOK"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), test::control<QPushButton>(dialog, "btnCancel"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.list(), Strings{list->item(1)->text().toStdString()});
    }
};

}  // namespace vantle

// As in the folder editor's test, the environment is prepared before the QApplication exists.
int main(int argc, char** argv)
{
    vantle::test::prepareGuiEnvironment();
    QApplication application(argc, argv);
    vantle::TfrmExcScanTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmExcScanTest.moc"
