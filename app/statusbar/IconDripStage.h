#pragma once

#include "app/statusbar/DripGeometry.h"
#include "app/statusbar/Motion.h"
#include "app/statusbar/Notice.h"
#include "app/statusbar/NoticeWords.h"
#include "base/Clock.h"

#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace plivok {

/// What the arrival panel draws: the notice, its words and face, and the drip's numbers in motion,
/// turned frame by frame into the places of its parts. Only the panel writes it; the scene reads it
/// and reports hovering, clicks and the measured size of the words. Main thread.
class IconDripStage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the arrival panel makes its stage")

    Q_PROPERTY(bool shown READ shown NOTIFY noticeChanged)
    Q_PROPERTY(int serial READ serial NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeKind READ noticeKind NOTIFY noticeChanged)
    // The face in the bead.
    Q_PROPERTY(QString faceLook READ faceLook NOTIFY noticeChanged)
    Q_PROPERTY(QString faceFile READ faceFile NOTIFY noticeChanged)
    Q_PROPERTY(QString faceKind READ faceKind NOTIFY noticeChanged)
    Q_PROPERTY(QString faceWords READ faceWords NOTIFY noticeChanged)
    Q_PROPERTY(QString faceSymbol READ faceSymbol NOTIFY noticeChanged)
    /// What dragging the face out carries: the file, or the text.
    Q_PROPERTY(QVariantMap dragData READ dragData NOTIFY noticeChanged)
    // The words.
    Q_PROPERTY(QString title READ title NOTIFY wordsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY wordsChanged)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle NOTIFY wordsChanged)
    Q_PROPERTY(int titleLines READ titleLines NOTIFY wordsChanged)
    Q_PROPERTY(int subtitleLines READ subtitleLines NOTIFY wordsChanged)
    Q_PROPERTY(bool digits READ digits NOTIFY wordsChanged)
    /// [{label, symbol, tip}]
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY wordsChanged)
    Q_PROPERTY(QString announcement READ announcement NOTIFY wordsChanged)
    /// A click on the words shows the received file.
    Q_PROPERTY(bool reveals READ reveals NOTIFY wordsChanged)
    Q_PROPERTY(double wordsLimit READ wordsLimit CONSTANT)
    // The parts, placed for this frame, in the panel's points.
    Q_PROPERTY(QRectF bead READ beadRect NOTIFY frame)
    Q_PROPERTY(QRectF face READ faceRect NOTIFY frame)
    Q_PROPERTY(double faceOpacity READ faceOpacity NOTIFY frame)
    Q_PROPERTY(QRectF neck READ neckRect NOTIFY frame)
    Q_PROPERTY(QRectF pill READ pillRect NOTIFY frame)
    Q_PROPERTY(QRectF words READ wordsRect NOTIFY frame)
    Q_PROPERTY(double wordsOpacity READ wordsOpacity NOTIFY frame)
    /// The panel hangs above a panel at the bottom of the screen: the drip rises instead of falling.
    Q_PROPERTY(bool rises READ rises NOTIFY frame)

public:
    explicit IconDripStage(Clock& clock, QObject* parent = nullptr);

    // ---- What the panel sets
    /// Shows `notice` (none: nothing), with a new serial for every notice.
    void setNotice(std::optional<Notice> notice);
    [[nodiscard]] const std::optional<Notice>& notice() const { return notice_; }
    void setWords(NoticeWords words);
    [[nodiscard]] const NoticeWords& noticeWords() const { return words_; }

    enum class Number { emerge, fill, fall, bump, ooze };
    [[nodiscard]] double number(Number which) const;
    void animate(Number which, double target, const Curve& curve, Duration delay = Duration{0});
    [[nodiscard]] DripShape shape() const;
    [[nodiscard]] double ooze() const { return number(Number::ooze); }
    /// The words' size as the pill takes it; never below the bead.
    [[nodiscard]] QSizeF pillSize() const;
    void setPlace(double anchor, double toward, bool rises);
    [[nodiscard]] double anchor() const { return anchor_; }
    [[nodiscard]] double toward() const { return toward_; }

    // ---- What the scene reports
    /// The words' own size: the pill follows it, on a spring while it is out.
    Q_INVOKABLE void measured(double width, double height);
    Q_INVOKABLE void hover(bool over) { emit hovered(over); }
    Q_INVOKABLE void tap() { emit tapped(); }
    Q_INVOKABLE void press(int button) { emit pressed(button); }
    /// Where a button's tooltip shows, in the panel's points; empty while none does.
    Q_INVOKABLE void showTip(const QRectF& area);
    [[nodiscard]] QRectF tip() const { return tip_; }

    // ---- For the scene
    [[nodiscard]] bool shown() const { return notice_.has_value(); }
    [[nodiscard]] qint64 serial() const { return serial_; }
    [[nodiscard]] QString noticeKind() const;
    [[nodiscard]] QString faceLook() const;
    [[nodiscard]] QString faceFile() const;
    [[nodiscard]] QString faceKind() const;
    [[nodiscard]] QString faceWords() const { return face_.words; }
    [[nodiscard]] QString faceSymbol() const { return face_.symbol; }
    [[nodiscard]] QVariantMap dragData() const;
    [[nodiscard]] QString title() const { return words_.title; }
    [[nodiscard]] QString subtitle() const { return words_.subtitle.value_or(QString{}); }
    [[nodiscard]] bool hasSubtitle() const { return words_.subtitle.has_value(); }
    [[nodiscard]] int titleLines() const { return words_.titleLines; }
    [[nodiscard]] int subtitleLines() const { return words_.subtitleLines; }
    [[nodiscard]] bool digits() const { return words_.digits; }
    [[nodiscard]] QVariantList buttons() const;
    [[nodiscard]] QString announcement() const { return words_.announcement; }
    [[nodiscard]] bool reveals() const { return words_.reveals.has_value(); }
    [[nodiscard]] static double wordsLimit() { return DripGeometry::wordsLimit; }
    [[nodiscard]] QRectF beadRect() const;
    [[nodiscard]] QRectF faceRect() const;
    [[nodiscard]] double faceOpacity() const;
    [[nodiscard]] QRectF neckRect() const;
    [[nodiscard]] QRectF pillRect() const;
    [[nodiscard]] QRectF wordsRect() const;
    [[nodiscard]] double wordsOpacity() const;
    [[nodiscard]] bool rises() const { return rises_; }
    /// The glass parts together, for shaping a window that cannot be see-through.
    [[nodiscard]] QList<QRectF> glass() const { return {beadRect(), neckRect(), pillRect()}; }

signals:
    void noticeChanged();
    void wordsChanged();
    void frame();
    void hovered(bool over);
    void tapped();
    void pressed(int button);

private:
    [[nodiscard]] Motion& motion(Number which) { return motions_[std::size_t(which)]; }
    [[nodiscard]] const Motion& motion(Number which) const { return motions_[std::size_t(which)]; }
    [[nodiscard]] QRectF placed(const DripPlace& place) const;
    void tick();

    Clock& clock_;
    std::optional<Notice> notice_;
    NoticeWords words_;
    NoticeFace face_;
    qint64 serial_ = 0;
    std::array<Motion, 5> motions_;
    Motion pillWidth_;
    Motion pillHeight_;
    double anchor_ = 0;
    double toward_ = -1;
    bool rises_ = false;
    QRectF tip_;
    Timer ticking_;
};

} // namespace plivok
