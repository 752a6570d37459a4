// vantle-folder-list FOLDER [ROUNDS]: how long the folder list editor keeps the user waiting on
// a large source tree. Makes 20,020 folders below FOLDER when it holds none yet (20, each with
// 20, each with 49), then opens the editor on it ROUNDS times (5 by default) with subfolders on
// and prints the median of each step: the fill (the time the busy cursor shows), the first
// paint, a tick on the root (given to every folder) and OK's list. Built in a VANTLE_BENCH build:
// cmake --build BUILD --target vantle-folder-list; run with QT_QPA_PLATFORM=offscreen or a display.

#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "tasks/TfrmDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::size_t makeTree(const std::filesystem::path& root)
{
    std::size_t made = 0;
    for (int a = 0; a < 20; ++a) {
        for (int b = 0; b < 20; ++b) {
            for (int c = 0; c < 49; ++c) {
                std::filesystem::create_directories(root / ("top" + std::to_string(a)) /
                                                    ("mid" + std::to_string(b)) /
                                                    ("leaf" + std::to_string(c)));
                ++made;
            }
            ++made;
        }
        ++made;
    }
    return made;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: vantle-folder-list FOLDER [ROUNDS]\n");
        return 2;
    }
    QApplication application(argc, argv);
    using namespace vantle;
    const std::filesystem::path root = std::filesystem::absolute(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::filesystem::create_directories(root);
    if (std::filesystem::is_empty(root)) std::printf("made %zu folders\n", makeTree(root));

    DriveMap drives;
    const auto fs = makeHostFileSystem(drives);
    const std::string source = drives.toWindows(root.string()).value_or("");
    // A few entries to restore, deep in the tree, as a list that was saved before.
    const std::vector<std::string> list = {source + "\\top3\\mid7\\leaf11", source + "\\top19\\mid19\\leaf48",
                                           source + "\\top0"};

    std::vector<double> fill, paint, tick, ok;
    std::size_t listed = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        TfrmDir dialog(*fs, source, true, list);
        fill.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        dialog.show();
        QTest::qWaitForWindowExposed(&dialog);
        QApplication::processEvents();
        paint.push_back(clock.nsecsElapsed() / 1e6);

        auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("TreeView1"));
        clock.restart();
        tree->model()->setData(dialog.indexOfPath(source + "\\"), Qt::Checked, Qt::CheckStateRole);
        QApplication::processEvents();
        tree->model()->setData(dialog.indexOfPath(source + "\\"), Qt::Unchecked, Qt::CheckStateRole);
        tree->model()->setData(dialog.indexOfPath(source + "\\top5"), Qt::Checked, Qt::CheckStateRole);
        QApplication::processEvents();
        tick.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        dialog.btnOKClick();
        ok.push_back(clock.nsecsElapsed() / 1e6);
        listed = dialog.list().size();
    }
    std::printf("rounds %d, list after OK: %zu entries\n", rounds, listed);
    std::printf(
        "fill (busy cursor) %.0f ms, first paint %.0f ms, root tick + untick + a subtree tick %.0f ms, "
        "OK %.1f ms (medians)\n",
        median(fill), median(paint), median(tick), median(ok));
    return 0;
}
