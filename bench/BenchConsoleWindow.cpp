// The console window on the live and the machine screen, every chart of both at 1,000 points a line,
// kept current by the model's own 10-second timer against the stand-in console server in this process.
// The model's clock is moved by hand, ten seconds at a time; the server answers from sample files that
// move on by one point before every tick, as a live server's would. Prints
// "okno <longest wait ms> <refreshes> <charts> <resident growth MB>": the longest wait between two turns
// of the main loop over the ticks on both screens, how many screen refreshes they made, how many charts
// were in view, and how much the process grew from before the session opened to the most it held with
// the window open.
// With the argument "dziennik" it shows the audit-log screen instead, with 2,000 entries on the server and
// one more before every tick, through five refreshes of the log, and prints
// "dziennik <longest wait ms> <refreshes> <rows>".
#include "app/console/window/ReruvuOkno.h"
#include "app/ui/UiEnvironment.h"
#include "base/Arenas.h"
#include "base/Clock.h"
#include "bench/TurnCounter.h"
#include "tools/serwer/SerwerStan.h"
#include "tools/serwer/StandInConsole.h"

#include <QApplication>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

using Doc = nlohmann::json;
using namespace std::chrono_literals;

constexpr int points = 1000;

// The answer file of one period of a screen, and how far apart its points lie.
struct Sample {
    const char* file;
    double span;
};
constexpr Sample live{"teraz-1h.json", 3600};
constexpr Sample machine{"maszyna-24h.json", 86'400};

Doc readJson(const fs::path& path)
{
    std::ifstream in(path);
    return Doc::parse(in);
}

void writeJson(const fs::path& path, const Doc& doc)
{
    const auto partial = fs::path(path).concat(".part");
    {
        std::ofstream out(partial);
        out << doc.dump();
    }
    fs::rename(partial, path);
}

double largest(const Doc& rows)
{
    double most = 0;
    for (const auto& row : rows)
        if (row.size() == 2 && row[1].is_number())
            most = std::max(most, row[1].get<double>());
    return most > 0 ? most : 1;
}

// `points` rows that end `shift` steps after the sample's own last time, wavering around a level near
// the sample's own largest value, so that the axes and the labels stay those of the sample.
Doc rows(const Doc& like, double step, int seed, int shift)
{
    const double end = like.empty() ? 1'798'538'400 : like.back()[0].get<double>();
    const double level = largest(like);
    auto out = Doc::array();
    for (int i = 0; i < points; ++i) {
        const int k = i + shift;
        const double wave = 0.6 + 0.25 * std::sin(k / 37.0 + seed) + 0.15 * std::sin(k * 1.7 + seed * 3.1);
        out.push_back({end + (k - points + 1) * step, level * wave});
    }
    return out;
}

// A measure with its current period and as many earlier ones as the sample has, each of `points` rows.
void grow(Doc& measure, double step, int seed, int shift)
{
    const auto like = measure["teraz"];
    measure["teraz"] = rows(like, step, seed, shift);
    auto& cienie = measure["cienie"];
    for (std::size_t n = 0; n < cienie.size(); ++n)
        cienie[n] = rows(like, step, seed + int(n) + 1, shift);
}

// The samples of both screens with every series at `points` rows, moved on by `shift` steps.
void writeSamples(const fs::path& from, const fs::path& to, int shift)
{
    const double liveStep = live.span / points;
    auto teraz = readJson(from / live.file);
    int seed = 0;
    for (auto& [name, measure] : teraz["puls"].items())
        grow(measure, liveStep, ++seed, shift);
    writeJson(to / live.file, teraz);

    const double machineStep = machine.span / points;
    auto maszyna = readJson(from / machine.file);
    for (const char* name : {"cpu", "ram", "siec", "dysk"})
        grow(maszyna[name], machineStep, ++seed, shift);
    for (auto& droga : maszyna["drogi"])
        droga["seria_p95"] = rows(droga["seria_p95"], machineStep, ++seed, shift);
    writeJson(to / machine.file, maszyna);
}

long long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const auto& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return 0;
}

void collect(QQuickItem* item, const std::function<void(QQuickItem*)>& take)
{
    take(item);
    for (auto* child : item->childItems())
        collect(child, take);
}

bool isChart(const QQuickItem* item)
{
    const auto name = QByteArray(item->metaObject()->className());
    return name.startsWith("RwWykres_QMLTYPE") || name.startsWith("RwKreska_QMLTYPE");
}

/// The screen's charts, brought into the scroll area's view; how many of them are in it whole.
int showCharts(QQuickWindow& window)
{
    QQuickItem* scroll = nullptr;
    std::vector<QQuickItem*> charts;
    collect(window.contentItem(), [&](QQuickItem* item) {
        if (!scroll && item->inherits("QQuickFlickable"))
            scroll = item;
        if (isChart(item) && item->isVisible())
            charts.push_back(item);
    });
    if (!scroll || charts.empty())
        return 0;
    const auto area = [&] { return scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height())); };
    double top = 1e9;
    for (const auto* chart : charts)
        top = std::min(top, chart->mapRectToScene(chart->boundingRect()).top());
    const double room = scroll->property("contentHeight").toDouble() - scroll->height();
    const double at = scroll->property("contentY").toDouble() + top - area().top() - 70;
    scroll->setProperty("contentY", std::clamp(at, 0.0, std::max(0.0, room)));
    return int(std::ranges::count_if(charts, [&](const QQuickItem* chart) {
        return area().contains(chart->mapRectToScene(chart->boundingRect()));
    }));
}

/// What the tray holds before the console window is ever made: a small window of its own, shown once
/// and closed, as the menu under the icon is.
void showTrayWindow(QQmlEngine& engine)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { width: 320; height: 200; Text { text: \"Plivok\" } }", {});
    std::unique_ptr<QObject> root{component.create()};
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item)
        return;
    QQuickWindow window;
    window.resize(320, 200);
    item->setParentItem(window.contentItem());
    bool drawn = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
    window.show();
    StandInConsole::pumpUntil([&drawn] { return drawn; });
    window.close();
}

class Bench {
public:
    Bench(StandInConsole& console, ManualClock& clock, QQuickWindow& window, fs::path from, fs::path to)
        : console_(console), clock_(clock), window_(window), from_(std::move(from)), to_(std::move(to))
    {
        connections_ = {
            QObject::connect(&window_, &QQuickWindow::frameSwapped, [this] { ++frames_; }),
            QObject::connect(&console_.model(), &Reruvu::terazChanged, [this] { changed(); }),
            QObject::connect(&console_.model(), &Reruvu::maszynaChanged, [this] { changed(); }),
            QObject::connect(&console_.model(), &Reruvu::dziennikChanged, [this] { changed(); }),
        };
    }
    // The model outlives the bench, and tells of its lists emptied as its session closes.
    ~Bench()
    {
        for (const auto& connection : connections_)
            QObject::disconnect(connection);
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    /// Before every tick, as well as moving the samples on.
    std::function<void()> beforeTick;

    /// Waits until the window has drawn `count` more frames.
    bool drawn(int count = 1)
    {
        const int until = frames_ + count;
        return StandInConsole::pumpUntil([&] { return frames_ >= until; });
    }

    /// `ticks` of the model's timer, each after the samples moved on, timed from before the tick until its
    /// work is done and drawn.
    void tick(int ticks)
    {
        for (int n = 0; n < ticks; ++n) {
            writeSamples(from_, to_, ++shift_);
            if (beforeTick)
                beforeTick();
            counter_.start();
            refreshed_ = false;
            bool ticked = false;
            QTimer::singleShot(0, [this, &ticked] {
                clock_.advance(Reruvu::interval);
                ticked = true;
            });
            StandInConsole::pumpUntil([&] { return ticked && console_.model().working() == 0; });
            if (refreshed_)
                drawn();
            // Whatever the change left for later, such as views that go, comes in the next moments.
            const auto settled = Steady::now() + 200ms;
            StandInConsole::pumpUntil([&] { return Steady::now() >= settled; });
            counter_.stop();
            longest_ = std::max(longest_, counter_.longestMs());
            grown();
            std::fprintf(stderr, "tick %d: %s, longest wait %lld ms, resident %lld MB\n", shift_,
                         refreshed_ ? "refreshed" : "pulse only", counter_.longestMs(), residentKb() / 1024);
        }
    }

    void grown() { mostKb_ = std::max(mostKb_, residentKb()); }

    [[nodiscard]] long long longestMs() const { return longest_; }
    [[nodiscard]] int refreshes() const { return refreshes_; }
    [[nodiscard]] long long mostKb() const { return mostKb_; }

private:
    using Steady = std::chrono::steady_clock;

    void changed()
    {
        refreshed_ = true;
        ++refreshes_;
    }

    StandInConsole& console_;
    ManualClock& clock_;
    QQuickWindow& window_;
    fs::path from_, to_;
    TurnCounter counter_;
    std::vector<QMetaObject::Connection> connections_;
    int frames_ = 0;
    int shift_ = 0;
    int refreshes_ = 0;
    bool refreshed_ = false;
    long long longest_ = 0;
    long long mostKb_ = 0;
};

} // namespace

/// The console window, shown on an open session; nothing, and why on standard error, when it is not.
QQuickWindow* shownWindow(Reruvu& model, ReruvuOkno& okno)
{
    if (model.stan().kind != ReruvuStan::Kind::otwarty) {
        std::fprintf(stderr, "plivok-bench-console-window: the session did not open\n");
        return nullptr;
    }
    okno.show();
    if (!okno.okno())
        std::fprintf(stderr, "plivok-bench-console-window: the window did not load\n");
    return okno.okno();
}

/// Adds `count` entries to the server's audit log, the newest made `at`, one a minute before it.
void addEntries(StandInConsole& console, int count, double at)
{
    auto& stan = console.server().stan();
    stan.with([&](SerwerStan::Doc& state) {
        for (int i = count - 1; i >= 0; --i)
            SerwerStan::log(state, stan.key(), at - 60.0 * i, "0ED3A6AB957FF6F5", "Ala Nowak", "zajrzenie",
                            "looked at the account anna.nowak for report #" + std::to_string(count - i));
    });
}

int rowsOf(QQuickWindow& window)
{
    int rows = 0;
    collect(window.contentItem(), [&](QQuickItem* item) {
        if (QByteArray(item->metaObject()->className()).startsWith("RwWiersz_QMLTYPE") && item->isVisible())
            ++rows;
    });
    return rows;
}

/// The audit-log screen with 2,000 entries, through five refreshes of the log.
int logScreen(StandInConsole& console, ManualClock& clock, QQmlEngine& engine, const fs::path& from, const fs::path& to)
{
    addEntries(console, 2000, double(std::chrono::system_clock::to_time_t(clock.now())));
    console.open();
    auto& model = console.model();
    ReruvuOkno okno(engine, model);
    auto* window = shownWindow(model, okno);
    if (!window)
        return 1;
    model.select(ReruvuEkran::dziennik);
    console.settle();
    Bench bench(console, clock, *window, from, to);
    bench.drawn(2);
    // The operator reads on, so the session stays open; the server logs one more entry meanwhile.
    bench.beforeTick = [&] {
        model.noteActivity();
        addEntries(console, 1, double(std::chrono::system_clock::to_time_t(clock.now())));
    };
    // The log is refreshed at every sixth tick; the ticks between write its rows' times again.
    bench.tick(30);
    const int rows = rowsOf(*window);
    if (bench.refreshes() < 5 || rows < 100) {
        std::fprintf(stderr, "plivok-bench-console-window: the log showed %d rows of %zu entries after %d refreshes\n",
                     rows, model.dziennik().size(), bench.refreshes());
        return 1;
    }
    std::printf("dziennik %lld %d %d\n", bench.longestMs(), bench.refreshes(), rows);
    return 0;
}

int main(int argc, char** argv)
{
    // As the application keeps its allocator.
    limitAllocatorArenas();
    // As the application draws its windows.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QTemporaryDir samples;
    const fs::path from = PLIVOK_SERWER_FIXTURES;
    const fs::path to = samples.path().toStdString();
    for (const auto& file : fs::directory_iterator(from))
        if (file.path().extension() == ".json")
            fs::copy_file(file.path(), to / file.path().filename());
    writeSamples(from, to, 0);

    SystemClock uiClock;
    ManualClock clock{std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now())};
    StandInConsole console({.fixtures = to, .clock = &clock});
    QQmlEngine engine;
    UiEnvironment::install(engine, {.clock = &uiClock});
    showTrayWindow(engine);
    console.start();
    if (argc > 1 && std::string_view(argv[1]) == "dziennik")
        return logScreen(console, clock, engine, from, to);
    const auto trayKb = residentKb();

    console.open();
    auto& model = console.model();
    ReruvuOkno okno(engine, model);
    auto* window = shownWindow(model, okno);
    if (window && !model.teraz())
        std::fprintf(stderr, "plivok-bench-console-window: the live screen got no record\n");
    if (!window || !model.teraz())
        return 1;
    Bench bench(console, clock, *window, from, to);
    bench.drawn();
    const int liveCharts = showCharts(*window);
    bench.drawn();
    bench.grown();
    // Every tick refreshes the live screen.
    bench.tick(6);

    model.select(ReruvuEkran::maszyna);
    console.settle();
    bench.drawn();
    const int machineCharts = showCharts(*window);
    bench.drawn();
    bench.grown();
    // The machine screen is refreshed at every sixth tick.
    bench.tick(18);

    if (!model.maszyna() || liveCharts == 0 || machineCharts == 0) {
        std::fprintf(stderr, "plivok-bench-console-window: the screens showed no charts\n");
        return 1;
    }
    std::fprintf(stderr, "charts in view: %d on the live screen, %d on the machine screen\n", liveCharts,
                 machineCharts);
    std::printf("okno %lld %d %d %lld\n", bench.longestMs(), bench.refreshes(), liveCharts + machineCharts,
                (bench.mostKb() - trayKb) / 1024);
    return 0;
}
