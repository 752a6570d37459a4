// vantle-view-log LOG-FILE: opens the log viewer on a log file as View log does (the file read
// whole, the window shown and painted) and closes it, for the benchmark.

#include "app/TfrmLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantle-view-log LOG-FILE\n");
        return 2;
    }
    QApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    vantle::TfrmLog log(file.fileName(), std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    log.show();
    if (!QTest::qWaitForWindowExposed(&log))
        return 1;
    QApplication::processEvents();
    std::printf("%lld bytes shown in %lld ms\n", static_cast<long long>(bytes.size()),
                static_cast<long long>(clock.elapsed()));
    return 0;
}
