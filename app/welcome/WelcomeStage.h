#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// Where the welcome card stands in its panel and whether it is out, for the panel's QML. Each change
/// is told only when the value really changes. Main thread.
class WelcomeStage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the welcome window makes its stage")
    /// The deck and the card are out.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    /// From the panel's top edge to the card's.
    Q_PROPERTY(double top READ top NOTIFY placeChanged)
    /// The icon's centre across the card: 0 its left edge, 1 its right.
    Q_PROPERTY(double anchor READ anchor NOTIFY placeChanged)
    /// How far a card moves towards the icon as it shrinks into it.
    Q_PROPERTY(double rise READ rise NOTIFY placeChanged)
    /// The card stands above the icon (a panel at the bottom of the screen), so it shrinks downwards.
    Q_PROPERTY(bool above READ above NOTIFY placeChanged)
    /// The next card to come grows out of the icon instead of rising from the deck.
    Q_PROPERTY(bool fromIcon READ fromIcon NOTIFY fromIconChanged)

public:
    explicit WelcomeStage(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] bool shown() const { return shown_; }
    [[nodiscard]] double top() const { return top_; }
    [[nodiscard]] double anchor() const { return anchor_; }
    [[nodiscard]] double rise() const { return rise_; }
    [[nodiscard]] bool above() const { return above_; }
    [[nodiscard]] bool fromIcon() const { return fromIcon_; }

    void setShown(bool shown)
    {
        if (shown_ == shown)
            return;
        shown_ = shown;
        emit shownChanged();
    }
    void place(double top, double anchor, double rise, bool above)
    {
        if (top_ == top && anchor_ == anchor && rise_ == rise && above_ == above)
            return;
        top_ = top;
        anchor_ = anchor;
        rise_ = rise;
        above_ = above;
        emit placeChanged();
    }
    void setFromIcon(bool fromIcon)
    {
        if (fromIcon_ == fromIcon)
            return;
        fromIcon_ = fromIcon;
        emit fromIconChanged();
    }

signals:
    void shownChanged();
    void placeChanged();
    void fromIconChanged();

private:
    bool shown_ = false;
    double top_ = 45;
    double anchor_ = 0.5;
    double rise_ = 26;
    bool above_ = false;
    bool fromIcon_ = true;
};

} // namespace plivok
