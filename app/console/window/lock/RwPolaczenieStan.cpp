/*
 * Turns the model's proposed server into the texts of a confirmation and passes the operator's
 * answer back to the model. No text is stored: each getter reads the model anew, and changed()
 * tells the bindings when to ask again.
 */
#include "app/console/window/lock/RwPolaczenieStan.h"

#include "base/Strings.h"
#include "kit/console/Reruvu.h"
#include "kit/console/ReruvuSigning.h"

namespace plivok {

QString rwServerName(const ReruvuSerwer& serwer)
{
    if (const auto host = serwer.url.host(); host && !host->isEmpty())
        return *host;
    return serwer.url.text();
}

QString rwFullKeyIdDisplay(const QString& keyId)
{
    QStringList groups;
    // Sixteen characters start groups at 0, 4, 8 and 12; ten give groups of 4, 4 and 2, as mid()
    // stops at the end.
    for (qsizetype at = 0; at < keyId.size(); at += 4)
        groups << keyId.mid(at, 4);
    return groups.join(u' ');
}

RwPolaczenieStan::RwPolaczenieStan(QObject* parent) : QObject(parent) {}

void RwPolaczenieStan::setReruvu(Reruvu* reruvu)
{
    if (reruvu_ == reruvu)
        return;
    if (reruvu_)
        disconnect(reruvu_, nullptr, this, nullptr);
    reruvu_ = reruvu;
    // These two cover what the getters read: the proposal for the question and key id, the current
    // server for the warning.
    if (reruvu_)
        for (const auto signal : {&Reruvu::propozycjaChanged, &Reruvu::serwerChanged})
            connect(reruvu_, signal, this, &RwPolaczenieStan::changed);
    emit reruvuChanged();
    emit changed();
}

bool RwPolaczenieStan::shown() const
{
    return reruvu_ && reruvu_->propozycja();
}

QString RwPolaczenieStan::naglowek() const
{
    if (!shown())
        return {};
    return tx("Połączyć z %@?", rwServerName(*reruvu_->propozycja()));
}

QString RwPolaczenieStan::kluczId() const
{
    if (!shown())
        return {};
    // This key comes from the proposal, not from the server in use, because it is the new server
    // that the operator has to verify.
    return rwFullKeyIdDisplay(reruvuKeyId(reruvu_->propozycja()->klucz));
}

QString RwPolaczenieStan::ostrzezenie() const
{
    if (!shown() || !reruvu_->serwer())
        return {};
    return tx("Teraz ten Mac jest połączony z %@. Tamto połączenie zniknie.", rwServerName(*reruvu_->serwer()));
}

void RwPolaczenieStan::cancel()
{
    if (reruvu_)
        reruvu_->setPropozycja(std::nullopt);
}

void RwPolaczenieStan::connectServer()
{
    if (reruvu_)
        reruvu_->acceptProposedServer();
}

} // namespace plivok
