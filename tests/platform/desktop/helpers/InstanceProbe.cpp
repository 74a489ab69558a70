// A second process for the one-instance tests.
//   probe <folder> hold              claims, prints "claimed" or "refused", then prints each hand-over
//   probe <folder> give <link>...    hands the links over; exits 0 delivered, 2 none running, 3 no answer
#include "platform/desktop/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using plivok::SingleInstance;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 64;
    SingleInstance instance{argv[1]};
    if (std::strcmp(argv[2], "hold") == 0) {
        if (!instance.claim()) {
            std::puts("refused");
            return 1;
        }
        instance.listen();
        QObject::connect(&instance, &SingleInstance::started, [](const QStringList& links) {
            std::printf("links:%s\n", links.join(u' ').toUtf8().constData());
            std::fflush(stdout);
        });
        std::puts("claimed");
        std::fflush(stdout);
        return application.exec();
    }
    QStringList links;
    for (int i = 3; i < argc; ++i)
        links << QString::fromUtf8(argv[i]);
    switch (instance.handOver(links)) {
    case SingleInstance::HandOver::delivered:
        return 0;
    case SingleInstance::HandOver::noneRunning:
        return 2;
    case SingleInstance::HandOver::noAnswer:
        return 3;
    }
    return 4;
}
