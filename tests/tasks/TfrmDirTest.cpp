// The folder list editor, offscreen, on a real source tree.

#include "tasks/TfrmDir.h"
#include "tests/support/WindowTestSupport.h"
#include "tests/tasks/EditorTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vantle {

namespace {

using Strings = std::vector<std::string>;

/// src holds A (with B, B\D and C below it), E, a hidden .cfg, a file and a link to A.
struct Fixture {
    // src holds folders A, A\B, A\B\D, A\C and E, a hidden .cfg, file.txt, A\inner.txt, and a
    // directory symlink linkToA pointing at A.
    test::SourceTree tree;
    Fixture()
    {
        // Only folders belong in the tree, so file.txt, A\inner.txt and the link are there to be
        // left out.
        tree.folders({"src/A/B/D", "src/A/C", "src/E", "src/.cfg"});
        tree.files({"src/file.txt", "src/A/inner.txt"});
        std::filesystem::create_directory_symlink(tree.host("src/A"), tree.host("src/linkToA"));
    }
    // Gives the Windows path of src, or of a folder below it given with backslashes, with no
    // trailing backslash.
    std::string src(const std::string& relative = {}) const
    {
        return tree.win(relative.empty() ? "src" : "src/" + relative);
    }
};

// Finds the tree by its object name.
QTreeView* treeOf(TfrmDir& dialog) { return test::control<QTreeView>(dialog, "TreeView1"); }

// Looks the node up through the dialog's own path index, so a path the tree lacks gives an invalid
// index.
Qt::CheckState stateOf(TfrmDir& dialog, const std::string& path)
{
    return dialog.indexOfPath(path).data(Qt::CheckStateRole).value<Qt::CheckState>();
}

/// What a click on the node's check box does.
void click(TfrmDir& dialog, const std::string& path)
{
    const QModelIndex index = dialog.indexOfPath(path);
    QVERIFY2(index.isValid(), path.c_str());
    const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    treeOf(dialog)->model()->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// Display texts of the rows below parent, in model order.
QStringList childTexts(QTreeView* view, const QModelIndex& parent)
{
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(parent); ++row)
        texts << view->model()->index(row, 0, parent).data().toString();
    return texts;
}

}  // namespace

class TfrmDirTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The root is the source path with a trailing backslash, shown expanded. Its children must
    // match the directory search in order, minus the file and the link. That leaves A, E and .cfg,
    // so the hidden folder is listed like any other.
    void showsTheSourceTreeInSearchOrder()
    {
        Fixture f;
        TfrmDir dialog(f.tree.fs(), f.src(), true, {});
        QCOMPARE(test::control<QLabel>(dialog, "Label1")->text(),
                 QStringLiteral("Edit your folder list here :"));
        QCOMPARE(test::control<QPushButton>(dialog, "btnOK")->text(), QStringLiteral("&OK"));
        QCOMPARE(test::control<QPushButton>(dialog, "btnOK")->toolTip(),
                 QStringLiteral("Save list and exit"));
        QCOMPARE(test::control<QPushButton>(dialog, "btnCancel")->text(), QStringLiteral("&Cancel"));

        QTreeView* view = treeOf(dialog);
        const QModelIndex root = view->model()->index(0, 0, {});
        QCOMPARE(view->model()->rowCount({}), 1);
        QCOMPARE(root.data().toString().toStdString(), f.src() + "\\");
        QVERIFY(view->isExpanded(root));
        // The folders as the directory search returns them: the hidden one too, not the file
        // and not the link.
        std::vector<SearchRec> entries;
        QVERIFY(f.tree.fs().findFiles(f.src() + "\\*.*", entries));
        QStringList expected;
        for (const auto& entry : entries) {
            if (entry.name != "file.txt" && entry.name != "linkToA")
                expected << QString::fromStdString(entry.name);
        }
        QCOMPARE(expected.size(), 3);
        QCOMPARE(childTexts(view, root), expected);
        const QModelIndex a = dialog.indexOfPath(f.src("A"));
        QCOMPARE(childTexts(view, a).size(), 2);
        QCOMPARE(childTexts(view, dialog.indexOfPath(f.src("A\\B"))), QStringList{QStringLiteral("D")});
        QCOMPARE(stateOf(dialog, f.src("A\\B\\D")), Qt::Unchecked);
    }

    // Without subfolders A gets no rows, and A\B has no node at all.
    void withoutSubfoldersTheTreeHasOneLevel()
    {
        Fixture f;
        TfrmDir dialog(f.tree.fs(), f.src(), false, {});
        QTreeView* view = treeOf(dialog);
        const QModelIndex root = view->model()->index(0, 0, {});
        QCOMPARE(childTexts(view, root).size(), 3);
        QCOMPARE(view->model()->rowCount(dialog.indexOfPath(f.src("A"))), 0);
        QVERIFY(!dialog.indexOfPath(f.src("A\\B")).isValid());
    }

    // A source that does not exist still shows its root node. OK on it gives an empty list.
    void aMissingSourceGivesTheRootAlone()
    {
        Fixture f;
        TfrmDir dialog(f.tree.fs(), f.src("nothing"), true, {});
        QTreeView* view = treeOf(dialog);
        QCOMPARE(view->model()->rowCount({}), 1);
        QCOMPARE(view->model()->rowCount(view->model()->index(0, 0, {})), 0);
        dialog.btnOKClick();
        QCOMPARE(dialog.list(), Strings{});
    }

    // Clicking a node ticks or unticks its whole subtree. The list after OK holds each ticked
    // folder whose parent is not ticked: a ticked root gives the root alone, A with A\C still
    // ticked gives A, and A\B ticked with A unticked gives A\B but not A\B\D.
    void ticksAndTheirList_data()
    {
        QTest::addColumn<QStringList>("clicks");  // paths below src, "" for the root
        QTest::addColumn<QStringList>("ticked");  // what shows ticked afterwards
        QTest::addColumn<QStringList>("result");  // the list after OK
        const QStringList none;
        QTest::newRow("nothing ticked") << none << none << none;
        QTest::newRow("the root alone stands for everything")
            << QStringList{""} << QStringList{"", "A", "A\\B", "A\\B\\D", "A\\C", "E", ".cfg"}
            << QStringList{""};
        QTest::newRow("A and its subtree")
            << QStringList{"A"} << QStringList{"A", "A\\B", "A\\B\\D", "A\\C"} << QStringList{"A"};
        QTest::newRow("unticking A\\B below a ticked A keeps A")
            << QStringList{"A", "A\\B"} << QStringList{"A", "A\\C"} << QStringList{"A"};
        QTest::newRow("unticking A unticks its subtree") << QStringList{"A", "A"} << none << none;
        QTest::newRow("A\\B and A\\C with A unticked")
            << QStringList{"A\\B", "A\\C"} << QStringList{"A\\B", "A\\B\\D", "A\\C"}
            << QStringList{"A\\B", "A\\C"};
        QTest::newRow("a folder and one in another branch")
            << QStringList{"A\\B\\D", "E"} << QStringList{"A\\B\\D", "E"} << QStringList{"A\\B\\D", "E"};
    }

    // The starting entry matches no node, so it ticks nothing, and OK replaces it.
    void ticksAndTheirList()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, result);
        Fixture f;
        const auto path = [&f](const QString& relative) {
            return relative.isEmpty() ? f.src() + "\\" : f.src(relative.toStdString());
        };
        TfrmDir dialog(f.tree.fs(), f.src(), true, {"left as it was"});
        for (const QString& relative : clicks) click(dialog, path(relative));
        for (const char* relative : {"", "A", "A\\B", "A\\B\\D", "A\\C", "E", ".cfg"}) {
            const bool expected = ticked.contains(QString::fromLatin1(relative));
            QCOMPARE(stateOf(dialog, path(QString::fromLatin1(relative))) == Qt::Checked, expected);
        }
        // The list does not depend on how far the tree is scrolled.
        treeOf(dialog)->scrollToBottom();
        dialog.btnOKClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // In tree order, which is the search's (checked above): compared sorted here.
        Strings expected;
        for (const QString& relative : result) expected.push_back(path(relative));
        Strings list = dialog.list();
        std::sort(list.begin(), list.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(list, expected);
    }

    void restoresTicksByExactFullPath()
    {
        Fixture f;
        const Strings list = {f.src("A\\B"), f.src("E\\gone"), f.src("a\\C"), f.src("A\\C\\"), f.src("A\\B"),
                              "E",           f.src()};
        TfrmDir dialog(f.tree.fs(), f.src(), true, list);
        QTreeView* view = treeOf(dialog);
        // Only A\B itself, and the way to it is open.
        QCOMPARE(stateOf(dialog, f.src("A\\B")), Qt::Checked);
        QCOMPARE(stateOf(dialog, f.src("A\\B\\D")), Qt::Unchecked);
        QCOMPARE(stateOf(dialog, f.src("A")), Qt::Unchecked);
        QCOMPARE(stateOf(dialog, f.src("A\\C")), Qt::Unchecked);
        QCOMPARE(stateOf(dialog, f.src("E")), Qt::Unchecked);
        QVERIFY(view->isExpanded(dialog.indexOfPath(f.src("A"))));
        QVERIFY(!view->isExpanded(dialog.indexOfPath(f.src("A\\B"))));
        QCOMPARE(dialog.list(), list);  // untouched until OK
        dialog.btnOKClick();
        QCOMPARE(dialog.list(), Strings{f.src("A\\B")});
    }

    // The root is stored with its trailing backslash, and that exact text ticks the root again on
    // reopening while its children stay unticked.
    void theTickedRootComesBackTicked()
    {
        Fixture f;
        TfrmDir first(f.tree.fs(), f.src(), true, {});
        click(first, f.src() + "\\");
        first.btnOKClick();
        QCOMPARE(first.list(), Strings{f.src() + "\\"});
        TfrmDir again(f.tree.fs(), f.src(), true, first.list());
        QCOMPARE(stateOf(again, f.src() + "\\"), Qt::Checked);
        QCOMPARE(stateOf(again, f.src("A")), Qt::Unchecked);
        again.btnOKClick();
        QCOMPARE(again.list(), Strings{f.src() + "\\"});
    }

    // Without subfolders A\B has no node, so OK drops it and keeps E.
    void aFolderTwoLevelsDownIsDroppedWithoutSubfolders()
    {
        Fixture f;
        TfrmDir dialog(f.tree.fs(), f.src(), false, {f.src("A\\B"), f.src("E")});
        dialog.btnOKClick();
        QCOMPARE(dialog.list(), Strings{f.src("E")});
    }

    // The Cancel button is clicked with the mouse on a shown dialog. The list keeps both entries,
    // the missing "gone" too, even though E was ticked.
    void cancelKeepsTheList()
    {
        Fixture f;
        const Strings list = {f.src("A"), f.src("gone")};
        TfrmDir dialog(f.tree.fs(), f.src(), true, list);
        click(dialog, f.src("E"));
        dialog.show();
        QTest::mouseClick(test::control<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.list(), list);
    }

    // The tree holds focus from the start, with the root current, so one Down reaches the first
    // child.
    void worksFromTheKeyboardAlone()
    {
        Fixture f;
        TfrmDir dialog(f.tree.fs(), f.src(), true, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTreeView* view = treeOf(dialog);
        QCOMPARE(QApplication::focusWidget(), view);
        // Down to the first folder below the root, tick it with Space, Enter is OK.
        const QModelIndex first = view->model()->index(0, 0, view->model()->index(0, 0, {}));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex(), first);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(first.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        // Tab goes on to OK, then Cancel.
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), test::control<QPushButton>(dialog, "btnOK"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), test::control<QPushButton>(dialog, "btnCancel"));
        // Two Backtabs bring focus from Cancel back to the tree, where Return accepts the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The first child's name comes from the search order, so it is read from the model instead
        // of being named.
        QCOMPARE(dialog.list(), Strings{f.src() + "\\" + first.data().toString().toStdString()});
    }
};

}  // namespace vantle

// Runs before the QApplication is built, so whatever environment it sets up is in place when Qt
// starts.
int main(int argc, char** argv)
{
    vantle::test::prepareGuiEnvironment();
    QApplication application(argc, argv);
    vantle::TfrmDirTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmDirTest.moc"
