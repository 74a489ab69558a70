// A second process for the one-instance tests.
//   probe <folder> hold              claims, prints "claimed" or "refused", then prints each hand-over
//   probe <folder> give <link>...    hands the links over; exits 0 delivered, 2 none running, 3 no answer,
//                                    5 refused
//   probe <folder> many <n> <bytes>  hands over n links of that many bytes each, with the same answers
#include "platform/desktop/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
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
    if (std::strcmp(argv[2], "many") == 0 && argc == 5) {
        for (int i = 0; i < std::atoi(argv[3]); ++i)
            links << QString(std::atoi(argv[4]), u'x');
    } else {
        for (int i = 3; i < argc; ++i)
            links << QString::fromUtf8(argv[i]);
    }
    switch (instance.handOver(links)) {
    case SingleInstance::HandOver::delivered:
        return 0;
    case SingleInstance::HandOver::noneRunning:
        return 2;
    case SingleInstance::HandOver::noAnswer:
        return 3;
    case SingleInstance::HandOver::refused:
        return 5;
    }
    return 4;
}
