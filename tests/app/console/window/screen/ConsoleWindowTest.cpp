#include "base/Ed25519.h"
#include "base/P256.h"
#include "base/Strings.h"
#include "kit/console/Reruvu.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"

#include "tests/app/console/InstantKey.h"
#include "tests/app/console/window/screen/ConsoleViews.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"
#include "tools/serwer/StandInSerwer.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QQmlContext>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

using namespace plivok;

namespace {

using Kind = ReruvuStan::Kind;

using test::bytesOf;
using test::InstantKey;

// The console's window content over a model that has a key and, when given one, a server: closed.
struct Window : test::ConsoleViews {
    Window() : ConsoleViews(QStringLiteral("import Plivok.Console.Window\n")) {}
    void start(std::optional<ReruvuSerwer> stored)
    {
        keychain.setMaxThreadCount(1);
        if (stored)
            secrets.write(stored->toJson(), QStringLiteral("reruvu.serwer"));
        auto key = [signer = signer]() { return ReruvuKlucz(bytesOf(signer->key.publicKey()), {}, false, signer); };
        model = std::make_unique<Reruvu>(Reruvu::Environment{
            .clock = clock,
            .http = http,
            .secrets = secrets,
            .keychain = keychain,
            .klucz = {[key]() -> Task<std::optional<ReruvuKlucz>> { co_return key(); },
                      [key]() -> Task<ReruvuKlucz> { co_return key(); }},
        });
        test::run(model->start());
        scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), model.get());
        root = load(R"(ReruvuWidok { width: 1120; height: 720; reruvu: konsola })");
    }
    ~Window() override
    {
        scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), nullptr);
        scene.settle();
        model.reset();
        keychain.waitForDone();
    }
    static ReruvuSerwer server(const QString& url)
    {
        return {*UrlText::parse(url), bytesOf(Ed25519::PrivateKey::generate().publicKey())};
    }

    std::shared_ptr<InstantKey> signer = std::make_shared<InstantKey>();
    SystemClock clock;
    CurlHttpClient http{clock};
    MemorySecretStore secrets;
    QThreadPool keychain;
    std::unique_ptr<Reruvu> model;
    QQuickItem* root = nullptr;
};

// The first shown item under `root` whose text is `text`.
QQuickItem* shownWithText(QQuickItem* root, const QString& text)
{
    for (auto* child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->property("text").toString() == text)
            return child;
        if (auto* found = shownWithText(child, text))
            return found;
    }
    return nullptr;
}

} // namespace

TEST_F(Window, AKeyTheServerDoesNotKnowIsOfferedToItsOwnerOnTheClosedLock)
{
    StandInSerwer serwer({.stan = test::freshFolder("serwer"), .fixtures = PLIVOK_SERWER_FIXTURES});
    serwer.start();
    start(ReruvuSerwer{*UrlText::parse(QString::fromStdString(serwer.url())), serwer.publicKey()});
    ASSERT_TRUE(root);
    scene.window().resize(1120, 720); // the whole card, for the click
    EXPECT_FALSE(shownWithText(root, tx("Kopiuj polecenie dla serwera"))) << "nothing to hand over yet";

    key(Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return model->stan().kind == Kind::zamkniety; }));
    scene.settle();
    EXPECT_TRUE(shownWithText(root, tx("Serwer nie zna klucza tego Maca.")));
    auto* copy = shownWithText(root, tx("Kopiuj polecenie dla serwera"));
    auto* open = shownWithText(root, tx("Otwórz"));
    ASSERT_TRUE(copy && open);
    EXPECT_LE(copy->mapToScene({0, copy->height()}).y(), open->mapToScene({0, 0}).y())
        << "the copy button stays clear of the open button";
    click(copy, {copy->width() / 2, copy->height() / 2});
    EXPECT_EQ(copy->property("text").toString(), tx("Skopiowane"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("sudo plivok-serwer reruvu wlasciciel "));
}

TEST_F(Window, ReturnOpensAClosedConsoleWithoutAClickFirst)
{
    // A server that takes the connection and never answers keeps the login waiting.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    start(server("http://127.0.0.1:" + QString::number(silent.serverPort())));
    ASSERT_TRUE(root);
    ASSERT_EQ(model->stan().kind, Kind::zamkniety);
    key(Qt::Key_Return);
    EXPECT_EQ(model->stan().kind, Kind::otwiera);
    ASSERT_TRUE(test::waitFor([&] { return silent.hasPendingConnections(); }));
    silent.nextPendingConnection()->abort();
    ASSERT_TRUE(test::waitFor([&] { return model->stan().kind == Kind::zamkniety; }));
}

TEST_F(Window, AProposedServerIsRefusedWithEscapeTakenWithReturnAndThenReturnOpens)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    start(server("http://127.0.0.1:9"));
    ASSERT_TRUE(root);
    const auto proposed = server("http://127.0.0.1:" + QString::number(silent.serverPort()));
    model->setPropozycja(proposed);
    scene.settle();
    key(Qt::Key_Escape);
    EXPECT_FALSE(model->propozycja());
    EXPECT_EQ(model->serwer()->url.text(), "http://127.0.0.1:9");

    model->setPropozycja(proposed);
    scene.settle();
    key(Qt::Key_Return);
    EXPECT_FALSE(model->propozycja());
    EXPECT_EQ(model->serwer()->klucz, proposed.klucz);
    ASSERT_EQ(model->stan(), ReruvuStan::zamkniety({}));

    // The confirmation gone, Return is the lock view's again.
    scene.settle(400);
    key(Qt::Key_Return);
    EXPECT_EQ(model->stan().kind, Kind::otwiera);
    ASSERT_TRUE(test::waitFor([&] { return silent.hasPendingConnections(); }));
    silent.nextPendingConnection()->abort();
    ASSERT_TRUE(test::waitFor([&] { return model->stan().kind == Kind::zamkniety; }));
}
