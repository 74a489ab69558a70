/*
 * Turns the console model's state into values that QML can bind to. Nothing is cached: the getters
 * read the model afresh, and one shared signal, changed, tells QML to read the values derived from
 * it again. grupy builds the typed rows, and grupyForQml repacks them as maps for the view. The
 * model is held through a QPointer, which turns null when the model is destroyed, so the getters
 * test it before use.
 */
#include "app/console/window/sidebar/RwBokStan.h"

#include "app/console/look/RwFormat.h"
#include "base/Strings.h"
#include "kit/console/ReruvuSigning.h"

namespace plivok {

QString rwServerTitle(const ReruvuSerwer& serwer)
{
    // A URL may have no host or an empty one, so both are tested before its full text stands in.
    // The host "reruvu.stacja" comes out as "stacja".
    const auto host = serwer.url.host();
    QString title = host && !host->isEmpty() ? *host : serwer.url.text();
    return title.remove(QStringLiteral("reruvu."));
}

const std::array<std::vector<ReruvuEkran>, 3>& RwBokStan::groups()
{
    using enum ReruvuEkran;
    static const std::array<std::vector<ReruvuEkran>, 3> list = {{
        {teraz, ruch, maszyna},
        {konta, nazwy, zgloszenia, naduzycia},
        {dziennik, zespol},
    }};
    return list;
}

void RwBokStan::setReruvu(Reruvu* reruvu)
{
    if (reruvu_ == reruvu)
        return;
    // The old model is disconnected while the pointer still names it; otherwise it would go on
    // raising changed here after being replaced.
    if (reruvu_)
        disconnect(reruvu_, nullptr, this, nullptr);
    reruvu_ = reruvu;
    // A model signal that feeds a getter has to be in this list, or the sidebar shows the old
    // value until another one fires. The braced list needs member pointers of one type, so a
    // signal with different parameters needs a connect of its own.
    if (reruvu_)
        for (auto signal : {&Reruvu::serwerChanged, &Reruvu::terazChanged, &Reruvu::pulsChanged, &Reruvu::prawaChanged,
                            &Reruvu::ekranChanged, &Reruvu::jaChanged, &Reruvu::kluczChanged})
            connect(reruvu_, signal, this, &RwBokStan::changed);
    emit reruvuChanged();
    emit changed();
}

QString RwBokStan::serwer() const
{
    return reruvu_ && reruvu_->serwer() ? rwServerTitle(*reruvu_->serwer()) : QString();
}

QString RwBokStan::wersja() const
{
    if (!reruvu_)
        return {};
    // A known version wins over the alarm text: the line keeps showing it even while serwerAlarm
    // is true.
    if (const auto& teraz = reruvu_->teraz(); teraz && teraz->wersja)
        return tx("serwer %@", *teraz->wersja);
    return serwerAlarm() ? tx("serwer nie odpowiada") : tx("serwer");
}

bool RwBokStan::serwerAlarm() const
{
    // Until a first pulse has come there is nothing to judge by, and that counts as no alarm.
    return reruvu_ && reruvu_->puls() && !reruvu_->puls()->relay;
}

std::vector<RwBokGrupa> RwBokStan::grupy() const
{
    std::vector<RwBokGrupa> shown;
    if (!reruvu_)
        return shown;
    const auto& prawa = reruvu_->prawa();
    const auto& puls = reruvu_->puls();
    for (std::size_t position = 0; position < groups().size(); ++position) {
        RwBokGrupa group{.ekrany = {}, .odstep = position > 0};
        for (const auto ekran : groups()[position]) {
            // The raw name is the lookup key in both the rights and the badge counts.
            const auto name = ReruvuEkrany::rawName(ekran);
            if (!prawa.contains(name))
                continue;
            // No pulse, no entry for the screen and a count below 1 all leave the badge empty. A
            // count of 3 gives a badge on whichever screen has it, but only the one on zgloszenia
            // stands out.
            std::int64_t count = 0;
            if (puls)
                if (const auto found = puls->odznaki.find(name); found != puls->odznaki.end())
                    count = found->second;
            RwBokEkran row{.ekran = ekran, .wybrany = ekran == reruvu_->ekran(), .odznaka = {}, .wyrozniona = false};
            if (count >= 1) {
                row.odznaka = rwNumber(double(count), 0);
                row.wyrozniona = ekran == ReruvuEkran::zgloszenia;
            }
            group.ekrany.push_back(std::move(row));
        }
        if (!group.ekrany.empty())
            shown.push_back(std::move(group));
    }
    return shown;
}

QVariantList RwBokStan::grupyForQml() const
{
    QVariantList list;
    for (const auto& group : grupy()) {
        QVariantList rows;
        for (const auto& row : group.ekrany)
            rows.append(QVariantMap{{QStringLiteral("ekran"), ReruvuEkrany::rawName(row.ekran)},
                                    {QStringLiteral("tytul"), ReruvuEkrany::title(row.ekran)},
                                    {QStringLiteral("ikona"), ReruvuEkrany::icon(row.ekran)},
                                    {QStringLiteral("wybrany"), row.wybrany},
                                    {QStringLiteral("odznaka"), row.odznaka},
                                    {QStringLiteral("wyrozniona"), row.wyrozniona}});
        list.append(QVariantMap{{QStringLiteral("odstep"), group.odstep}, {QStringLiteral("ekrany"), rows}});
    }
    return list;
}

QString RwBokStan::kto() const
{
    if (!reruvu_ || !reruvu_->ja())
        return {};
    const auto& ja = *reruvu_->ja();
    return tx("%@, %@", ja.imie, rwRoleName(ja.rola).toLower());
}

QString RwBokStan::klucz() const
{
    // Without a key the id is empty and the label is still returned, whereas kto gives an empty
    // string when nobody is signed in.
    const auto id = reruvu_ && reruvu_->klucz() ? reruvuKeyId(reruvu_->klucz()->pub()) : QString();
    // The id's two groups stay on one line when the line has to wrap.
    return tx("Ten Mac, klucz %@", reruvuKeyIdDisplay(id).replace(u' ', QChar(0x00a0)));
}

void RwBokStan::wybierz(const QString& ekran)
{
    if (reruvu_)
        reruvu_->selectScreen(ekran);
}

} // namespace plivok
