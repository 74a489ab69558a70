/*
 * Turns people, nearby circles and a find with a changed identity into maps of named values for
 * QML, including the texts shown. The role lists must name what row() and circle() fill, because
 * KeyedRows passes on only the values whose names it was given. foundChanged() has no such list,
 * as its map goes to QML whole. The texts pass through tx(), while the names of layouts and states
 * are fixed words.
 */
#include "app/people/PeopleWords.h"

#include "base/Base64Url.h"
#include "base/Language.h"
#include "base/Strings.h"
#include "kit/exchange/PeopleExchange.h"
#include "kit/people/PolishName.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <map>
#include <memory>

namespace plivok {

namespace {

// ICU and Qt both hold UTF-16, so the units are copied without conversion. The length is passed
// along because ICU's buffer need not end in a zero.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// A missing mark or subtitle is written as an empty string, so the key is there in any case. With
// `subtitle` false, even a subtitle the label has is left out.
void putLabel(QVariantMap& map, const PersonLabel& label, bool subtitle)
{
    map.insert(QStringLiteral("title"), label.title);
    map.insert(QStringLiteral("mark"), label.mark.value_or(QString()));
    map.insert(QStringLiteral("subtitle"), subtitle ? label.subtitle.value_or(QString()) : QString());
    map.insert(QStringLiteral("letter"), label.letter);
}

QString hintFor(const QString& addTitle)
{
    // For "Dodaj mimo to" the Polish text reads "Dodaj mimo to? Kliknij jeszcze raz."
    return tx("%@? Kliknij jeszcze raz.", addTitle);
}

} // namespace

QStringList PeopleWords::rowRoles()
{
    return {QStringLiteral("id"),        QStringLiteral("layout"),       QStringLiteral("title"),
            QStringLiteral("mark"),      QStringLiteral("subtitle"),     QStringLiteral("letter"),
            QStringLiteral("busy"),      QStringLiteral("sentence"),     QStringLiteral("headline"),
            QStringLiteral("addTitle"),  QStringLiteral("safeTitle"),    QStringLiteral("hint"),
            QStringLiteral("status"),    QStringLiteral("armedStatus"),  QStringLiteral("canOpenNumber"),
            QStringLiteral("numberTop"), QStringLiteral("numberBottom"), QStringLiteral("numberNote"),
            QStringLiteral("checked"),   QStringLiteral("key")};
}

// The prefix keeps a person key and a device key apart even if their bytes were equal. An entry
// that gains a pin changes its key from "device:" to "person:", so a click still carrying the old
// one finds nothing in PeopleScreen::person().
QString PeopleWords::entryKey(const Person& person)
{
    const QString kind = person.pin ? QStringLiteral("person:") : QStringLiteral("device:");
    return kind + Base64Url::encode(bytesOf(person.key()));
}

QStringList PeopleWords::circleRoles()
{
    return {QStringLiteral("id"),           QStringLiteral("title"), QStringLiteral("mark"),
            QStringLiteral("letter"),       QStringLiteral("state"), QStringLiteral("status"),
            QStringLiteral("question"),     QStringLiteral("busy"),  QStringLiteral("actionable"),
            QStringLiteral("needsConfirm"), QStringLiteral("landed")};
}

QVariantMap PeopleWords::row(const Person& person, const std::optional<Key32>& mine, bool busy, WallTime now)
{
    QVariantMap map;
    const auto label = person.label(now);
    const QString name = person.card.name;
    QString layout = QStringLiteral("plain");
    bool subtitle = true;
    QString sentence, headline, addTitle, safeTitle, hint;
    // The first match decides: a warning comes before a request, and both before a changed number.
    // Someone asking who carries a warning therefore gets the "warned" layout, without the request
    // sentence.
    if (person.warning) {
        layout = QStringLiteral("warned");
        sentence = PeopleExchange::warningText(*person.warning);
        // This warning alone gets a headline and loses the subtitle; the other warnings keep the
        // subtitle and leave the headline empty.
        if (person.warning->which == Person::Warning::Case::notSamePerson) {
            subtitle = false;
            headline = tx("To już nie ta sama osoba");
            addTitle = tx("Dodaj jako nową osobę");
            safeTitle = tx("Nie dodawaj");
        } else {
            addTitle = tx("Dodaj mimo to");
            safeTitle = tx("Odrzuć");
        }
        hint = hintFor(addTitle);
    } else if (person.state == Person::State::asking) {
        layout = QStringLiteral("request");
        sentence = tx("chce wymieniać z Tobą pliki.");
        addTitle = tx("Dodaj");
        safeTitle = tx("Odrzuć");
    } else if (person.numberChanged()) {
        layout = QStringLiteral("changed");
        subtitle = false;
        sentence = PolishName::numberChanged(name);
        // The two titles stand for places in the row, not for meanings: here the "add" one removes
        // the person and the "safe" one shows the number.
        addTitle = tx("Usuń");
        safeTitle = tx("Pokaż numer");
        hint = tx("Usunąć %@? Kliknij Usuń jeszcze raz.", name);
    } else {
        // A plain row offers only removal; its other texts stay empty.
        addTitle = tx("Usuń");
    }
    // Every role is written on every path, empty where it doesn't apply. KeyedRows::show()
    // compares whole maps, so a value that differed at each call would report the row as changed
    // each time.
    map.insert(QStringLiteral("id"), person.id());
    map.insert(QStringLiteral("key"), entryKey(person));
    map.insert(QStringLiteral("layout"), layout);
    putLabel(map, label, subtitle);
    map.insert(QStringLiteral("busy"), busy);
    map.insert(QStringLiteral("sentence"), sentence);
    map.insert(QStringLiteral("headline"), headline);
    map.insert(QStringLiteral("addTitle"), addTitle);
    map.insert(QStringLiteral("safeTitle"), safeTitle);
    map.insert(QStringLiteral("hint"), hint);
    // Depends on the state alone, so a waiting person with a warning or a changed number has this
    // status too.
    map.insert(QStringLiteral("status"), person.state == Person::State::waiting ? tx("Czeka, aż Cię doda") : QString());
    map.insert(QStringLiteral("armedStatus"), tx("Nie wyśle Ci już plików"));
    // The number needs both sides: the owner's person key and the other person's pin. Without the
    // owner's key both lines below come out empty.
    map.insert(QStringLiteral("canOpenNumber"), mine.has_value() && person.pin.has_value());
    const auto [top, bottom] = numberLines(mine ? person.number(*mine) : std::nullopt);
    map.insert(QStringLiteral("numberTop"), top);
    map.insert(QStringLiteral("numberBottom"), bottom);
    map.insert(QStringLiteral("numberNote"), tx("%@ widzi u siebie ten sam numer przy Tobie.", name));
    // A changed number hides the date of an earlier check, so that it isn't taken for a check of
    // the new number.
    const bool checked = person.pin && person.pin->checked && !person.numberChanged();
    map.insert(QStringLiteral("checked"), checked ? checkedText(person.pin->checked->wall()) : QString());
    return map;
}

QVariantMap PeopleWords::circle(const FoundPerson& person, bool busy, int landed, std::span<const QByteArray> keys,
                                WallTime now)
{
    using Case = NearbyPerson::State::Case;
    const auto which = person.state.which;
    QVariantMap map;
    map.insert(QStringLiteral("id"), person.card.id);
    // Circles have no subtitle role; the label's subtitle is blanked and the empty entry isn't
    // passed on by the model.
    putLabel(map, PersonLabel::of(person.card, keys, now), false);
    map.insert(QStringLiteral("state"), stateName(which));
    map.insert(QStringLiteral("status"), circleStatus(person.state));
    map.insert(QStringLiteral("question"), person.state.question().value_or(QString()));
    map.insert(QStringLiteral("busy"), busy);
    // Circles with a warning can be clicked as well, but they also set needsConfirm, in step with
    // PeopleScreen::give(), which refuses them.
    map.insert(QStringLiteral("actionable"), which != Case::waiting && which != Case::added);
    map.insert(QStringLiteral("needsConfirm"), which == Case::lookalike || which == Case::notSamePerson);
    // Being part of the map, a landing alone makes it differ from the old one, and the model
    // reports the circle as changed.
    map.insert(QStringLiteral("landed"), landed);
    return map;
}

QVariantMap PeopleWords::foundChanged(const DeviceCard& card, const Person& was, bool busy,
                                      std::span<const QByteArray> keys, WallTime now)
{
    QVariantMap map;
    auto label = PersonLabel::of(card, keys, now);
    // The card's own letter gives way to a question mark, since this is not the person known from
    // before.
    label.letter = QStringLiteral("?");
    putLabel(map, label, false);
    // The @name is used only if the card proves it with the trusted keys at this moment; otherwise
    // the warning is made with an empty one.
    const auto proven = card.provenPerson(keys, now);
    const QString handle = proven && proven->handle ? *proven->handle : QString();
    const QString addTitle = tx("Dodaj jako nową osobę");
    map.insert(QStringLiteral("id"), card.id);
    map.insert(QStringLiteral("busy"), busy);
    map.insert(QStringLiteral("headline"), tx("To już nie ta sama osoba"));
    map.insert(QStringLiteral("sentence"),
               PeopleExchange::warningText(Person::Warning::notSamePerson(handle, was.card.name)));
    map.insert(QStringLiteral("addTitle"), addTitle);
    map.insert(QStringLiteral("safeTitle"), tx("Nie dodawaj"));
    map.insert(QStringLiteral("hint"), hintFor(addTitle));
    return map;
}

QString PeopleWords::circleStatus(const NearbyPerson::State& state)
{
    using Case = NearbyPerson::State::Case;
    // There is no default, so that compilers which check switches over enums can point out a case
    // added later. The return at the end covers a value outside the enum.
    switch (state.which) {
    case Case::lookalike:
        return tx("Podpisuje się jak %@ z Twojej listy", state.name);
    case Case::notSamePerson:
        return PeopleExchange::warningText(Person::Warning::notSamePerson(state.handle, state.name));
    case Case::stranger:
        return {};
    case Case::waiting:
        return tx("Czeka, aż Cię doda");
    case Case::asking:
        return tx("Chce wymieniać z Tobą pliki");
    case Case::added:
        return tx("Dodana osoba");
    }
    return {};
}

// These words identify a state and don't go through tx(), so they stay the same in every language.
QString PeopleWords::stateName(NearbyPerson::State::Case state)
{
    using Case = NearbyPerson::State::Case;
    switch (state) {
    case Case::lookalike:
        return QStringLiteral("lookalike");
    case Case::notSamePerson:
        return QStringLiteral("notSamePerson");
    case Case::stranger:
        return QStringLiteral("stranger");
    case Case::waiting:
        return QStringLiteral("waiting");
    case Case::asking:
        return QStringLiteral("asking");
    case Case::added:
        return QStringLiteral("added");
    }
    return {};
}

std::pair<QString, QString> PeopleWords::numberLines(const std::optional<QStringList>& groups)
{
    if (!groups)
        return {};
    // Three groups go on top and the rest below: five give three and two, while two give a full
    // text on top and an empty second line, because mid() past the end returns an empty list.
    return {groups->mid(0, 3).join(u' '), groups->mid(3).join(u' ')};
}

QString PeopleWords::checkedText(WallTime checked)
{
    // One format per language, made when first needed.
    static std::map<Language::Code, std::unique_ptr<icu::SimpleDateFormat>> formats;
    const Language::Code language = Language::current();
    // A new language gets an empty pointer here. It stays empty if ICU fails below, so the next
    // call tries again. The static map has no lock and relies on calls from one thread.
    auto& format = formats[language];
    if (!format) {
        const icu::Locale locale = Language::locale();
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::DateTimePatternGenerator> generator{
            icu::DateTimePatternGenerator::createInstance(locale, status)};
        // A failure in ICU costs only the date; the text is still returned.
        if (U_FAILURE(status))
            return tx("Sprawdzone %@", QString());
        // "dMMM" only asks for a day and a short month; the generator arranges them as the locale
        // does, such as "Mar 5" in American English and the day first in Polish.
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"dMMM"), status);
        auto made = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        // One check covers both steps, since ICU calls do nothing once the status holds a failure.
        if (U_FAILURE(status))
            return tx("Sprawdzone %@", QString());
        format = std::move(made);
    }
    // UDate is a double that counts milliseconds since 1970, hence the conversion from the clock's
    // own unit.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(checked.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(UDate(millis), text);
    return tx("Sprawdzone %@", fromIcu(text));
}

} // namespace plivok
