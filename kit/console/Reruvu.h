#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/console/ReruvuKlient.h"
#include "kit/console/ReruvuKlucz.h"
#include "kit/console/ReruvuTypes.h"
#include "kit/console/RwDziennik.h"
#include "kit/console/RwKonto.h"
#include "kit/console/RwMaszyna.h"
#include "kit/console/RwNaduzycia.h"
#include "kit/console/RwNazwa.h"
#include "kit/console/RwNazwy.h"
#include "kit/console/RwPolecenia.h"
#include "kit/console/RwPuls.h"
#include "kit/console/RwRuch.h"
#include "kit/console/RwTeraz.h"
#include "kit/console/RwTrescWpisu.h"
#include "kit/console/RwZespol.h"
#include "kit/console/RwZgloszenia.h"
#include "kit/console/WithdrawableAsks.h"

#include <QObject>
#include <QThreadPool>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>

namespace plivok {

/// What one page of the audit chain came to: the hash the next entry must name, the newest entry that
/// held, and the first that did not.
struct ChainPageCheck {
    QString previous;
    std::optional<std::int64_t> last;
    std::optional<std::int64_t> broken;
};

/// Verifies entries in order against the previous hash and the server's key: each must name the hash
/// before it, hash as it says, and carry the server's signature. Pure, for any thread.
[[nodiscard]] ChainPageCheck verifyChainPage(const QByteArray& serverKey, QString previous,
                                             std::span<const RwDziennik::Wpis> entries);

/// What an operator key signs for a command: the label and the content bytes.
[[nodiscard]] QByteArray commandStatement(QByteArrayView content);

class HttpClient;
class OperatorPrompt;
class Power;
class ScreenLock;
class SecretStore;
class UserSession;

/// The console's one observable model, on the main thread: the session, the operator key and server,
/// every screen's data, the audit chain's verdict and the command card. Views read it and call its
/// operations; they write only `karta`, `propozycja` and `dziennikFiltr` themselves.
///
/// A session is one client object: an answer that comes back to a client that is no longer `klient` is
/// dropped, whatever it says. The window's event filter calls noteActivity() for input in the console
/// window, so that five idle minutes close the session.
class Reruvu final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stan READ stanName NOTIFY stanChanged)
    Q_PROPERTY(QString powod READ stanPowod NOTIFY stanChanged)
    Q_PROPERTY(QString ekran READ ekranName NOTIFY ekranChanged)
    Q_PROPERTY(bool hasKeyAndServer READ hasKeyAndServer NOTIFY kluczChanged)
    /// A key is stored that does not load here, or whose chip does not answer or refuses it, so that a new
    /// one may take its place on the operator's word.
    Q_PROPERTY(bool kluczDoZastapienia READ kluczDoZastapienia NOTIFY doZastapieniaChanged)
    /// A key is being made: its prompt is up or it is being stored.
    Q_PROPERTY(bool robiKlucz READ robiKlucz NOTIFY robiKluczChanged)
    Q_PROPERTY(QString komunikat READ komunikatText NOTIFY komunikatChanged)
    Q_PROPERTY(bool trwa READ trwa NOTIFY trwaChanged)
    Q_PROPERTY(QString adresPlivu READ adresPlivu NOTIFY adresPlivuChanged)
    Q_PROPERTY(QString lancuch READ lancuchName NOTIFY lancuchChanged)
    Q_PROPERTY(QString dziennikFiltr READ dziennikFiltrText WRITE setDziennikFiltrText NOTIFY dziennikFiltrChanged)

public:
    using Stan = ReruvuStan;
    using Ekran = ReruvuEkran;
    using Lancuch = ReruvuLancuch;
    using KartaPolecenia = ReruvuKarta;

    /// What the model stands on; every part must outlive it.
    struct Environment {
        Clock& clock;
        HttpClient& http;
        /// Where "reruvu.serwer" and "reruvu.glowa" are kept; reached only through `keychain`.
        SecretStore& secrets;
        /// The one worker that talks to the keyring.
        QThreadPool& keychain;
        /// How the operator key is loaded at start and made on demand.
        struct Keys {
            /// Each is given the keyring's worker, on which the key's store is read and written.
            std::function<Task<std::optional<ReruvuKlucz>>(QThreadPool& worker)> load;
            std::function<Task<ReruvuKlucz>(QThreadPool& worker)> create;
            /// Makes a key in place of a stored one that does not load, or, given its public key, of a
            /// usable one whose secret is forgotten (ReruvuKlucz::replace); absent where that is not offered.
            std::function<Task<ReruvuKlucz>(QThreadPool& worker, std::optional<QByteArray> forgotten)> replace;
            /// Takes back the PIN or passphrase that a key being made still waits for, as the operator's
            /// cancel would: its prompt goes, nothing is made or stored, and the making fails with
            /// KluczBlad odmowa. Absent where making a key asks for nothing.
            std::function<void()> withdraw;
            /// The key's own loading and making, in `environment`.
            [[nodiscard]] static Keys of(ReruvuKlucz::Environment environment);
            /// The same, with the chip looked up again at every load and every key made.
            [[nodiscard]] static Keys of(SecretStore& store, OperatorPrompt& prompt,
                                         std::function<std::optional<QByteArray>()> device);
        };
        Keys klucz;
        /// Word of the screen locking, the machine going to sleep and another user taking over; any may
        /// be absent.
        ScreenLock* screen = nullptr;
        Power* power = nullptr;
        UserSession* session = nullptr;
        /// Brings the console window up.
        std::function<void()> showWindow;
    };

    static constexpr Duration interval = std::chrono::seconds{10};
    static constexpr Duration idleLimit = std::chrono::seconds{300};
    /// How often a key that could not be read is looked for again, while it may still come back.
    static constexpr Duration keyRetry = std::chrono::seconds{5};

    explicit Reruvu(Environment environment, QObject* parent = nullptr);
    ~Reruvu() override;

    /// Loads the key and the server. Until it ends the model says otwiera, which offers nothing: neither
    /// making a key nor taking a server while what is stored is not known yet.
    [[nodiscard]] Task<void> start();

    // State.
    [[nodiscard]] const Stan& stan() const { return stan_; }
    [[nodiscard]] Ekran ekran() const { return ekran_; }
    [[nodiscard]] const std::map<Ekran, QString>& okresy() const { return okresy_; }
    [[nodiscard]] const std::optional<ReruvuKlucz>& klucz() const { return klucz_; }
    [[nodiscard]] const std::optional<ReruvuSerwer>& serwer() const { return serwer_; }
    [[nodiscard]] const std::optional<RwCzlonek>& ja() const { return ja_; }
    [[nodiscard]] const std::map<QString, QString>& prawa() const { return prawa_; }
    [[nodiscard]] const QString& adresPlivu() const { return adresPlivu_; }
    [[nodiscard]] const std::optional<RwPuls>& puls() const { return puls_; }
    [[nodiscard]] const std::optional<RwTeraz>& teraz() const { return teraz_; }
    [[nodiscard]] const std::optional<RwRuch>& ruch() const { return ruch_; }
    [[nodiscard]] const std::optional<RwMaszyna>& maszyna() const { return maszyna_; }
    [[nodiscard]] const std::optional<RwKonto>& konto() const { return konto_; }
    [[nodiscard]] const std::optional<RwNazwy>& nazwy() const { return nazwy_; }
    [[nodiscard]] const std::optional<RwNazwa>& nazwa() const { return nazwa_; }
    [[nodiscard]] std::int64_t odczytListy() const { return odczytListy_; }
    [[nodiscard]] std::int64_t odczytNazwy() const { return odczytNazwy_; }
    [[nodiscard]] const std::optional<RwZgloszenia>& zgloszenia() const { return zgloszenia_; }
    [[nodiscard]] const std::optional<RwNaduzycia>& naduzycia() const { return naduzycia_; }
    [[nodiscard]] const std::optional<RwZespol>& zespol() const { return zespol_; }
    [[nodiscard]] const std::vector<RwTrescWpisu>& dziennik() const { return dziennik_; }
    [[nodiscard]] std::int64_t dziennikIle() const { return dziennikIle_; }
    [[nodiscard]] const Lancuch& lancuch() const { return lancuch_; }
    [[nodiscard]] const std::vector<RwPolecenie>& polecenia() const { return polecenia_; }
    [[nodiscard]] const std::optional<QString>& komunikat() const { return komunikat_; }
    [[nodiscard]] const std::optional<KartaPolecenia>& karta() const { return karta_; }
    [[nodiscard]] bool trwa() const { return trwa_; }
    [[nodiscard]] const std::shared_ptr<ReruvuKlient>& klient() const { return klient_; }
    [[nodiscard]] std::int64_t pokolenie() const { return pokolenie_; }
    [[nodiscard]] WallTime ostatniRuch() const { return ostatniRuch_; }
    [[nodiscard]] const std::optional<ReruvuSerwer>& propozycja() const { return propozycja_; }
    [[nodiscard]] std::int64_t tykniecia() const { return tykniecia_; }
    [[nodiscard]] const std::optional<QString>& dziennikFiltr() const { return dziennikFiltr_; }
    [[nodiscard]] bool hasKeyAndServer() const { return klucz_ && serwer_; }
    [[nodiscard]] bool kluczDoZastapienia() const;
    /// Why the stored key could not be read, while the state says so because of the key itself; nothing
    /// when the key loaded or none is stored.
    [[nodiscard]] const std::optional<KluczBlad::Case>& kluczBlad() const { return kluczBlad_; }
    /// The stored key may still load later: nothing says it is gone for good.
    [[nodiscard]] bool kluczMozeWrocic() const { return kluczBlad_ != KluczBlad::Case::niePasuje; }
    /// The closed console's last login failed on the key's PIN or passphrase, wrong or locked out, so that
    /// a new key may take its place on the operator's word.
    [[nodiscard]] bool sekretOdrzucony() const
    {
        return stan_.kind == Stan::Kind::zamkniety && stan_.sekretOdrzucony && klucz_;
    }
    [[nodiscard]] bool robiKlucz() const { return robiKlucz_; }
    /// How many of the model's own tasks (timer refreshes, pulses, logouts, keyring writes, and the work
    /// that views handed over) are under way.
    [[nodiscard]] std::size_t working() const { return scope_.running(); }
    /// Runs a task of the model; it ends with the model, not with whoever started it. A view hands over
    /// here what the operator must see come back, or what the server does or logs on its word (a command,
    /// a co-signature, a look-up): a session outlives the views that show it, and the answer lands in the
    /// model's fields, where any view shows it again.
    void spawn(Task<void> task);

    // What the views write.
    void setKarta(std::optional<KartaPolecenia> karta);
    /// Edits the open card in place; nothing without a card.
    void editKarta(const std::function<void(KartaPolecenia&)>& edit);
    void setPropozycja(std::optional<ReruvuSerwer> propozycja);
    void setDziennikFiltr(std::optional<QString> filtr);

    // The session.
    /// Makes the key; nothing while a key is being made already.
    [[nodiscard]] Task<void> makeKey();
    /// Makes a new key in place of a stored one that does not load, or whose chip does not answer or
    /// refuses it, or whose PIN or passphrase the last login found wrong or locked out, which the operator
    /// chose to give up; nothing unless the state says one of those, and nothing while a key is being
    /// made already. Where what is stored has come back or changed meanwhile nothing is written, and the
    /// state follows the stored key as it is now.
    [[nodiscard]] Task<void> replaceKey();
    /// Reads a key that could not be read again, as the lock view's button and the model's own watch
    /// do; nothing in any other state. Success leads to the state that start() would have taken.
    [[nodiscard]] Task<void> retryKey();
    Q_INVOKABLE void acceptProposedServer();
    [[nodiscard]] Task<void> open();
    Q_INVOKABLE void close(const QString& powod);
    /// The operator has left: the console window closed, the screen locked, the computer is going to
    /// sleep or another user took over. What still waits for them ends as cancelled, the ask of a key
    /// being made too, and a session that is open or opening closes with `powod`; a closed console
    /// keeps its state.
    void closeOnLeaving(const QString& powod);
    [[nodiscard]] Task<void> pulse();
    /// Input in the console window: the idle time starts again.
    Q_INVOKABLE void noteActivity();
    /// A console link: proposes its server and brings the window up. False for any other link.
    Q_INVOKABLE bool handleLink(const QString& link);

    // Screens.
    [[nodiscard]] QString period(Ekran ekran) const;
    [[nodiscard]] std::optional<QString> right(Ekran ekran) const;
    void select(Ekran ekran);
    Q_INVOKABLE void setPeriod(const QString& okres);
    [[nodiscard]] Task<void> refresh(bool quietly);
    [[nodiscard]] Task<void> lookUpAccount(QString query, QString reason);
    [[nodiscard]] Task<void> lookUpName(QString name);
    [[nodiscard]] Task<void> loadReports(QString stan);
    [[nodiscard]] Task<void> loadNames(QString lista);
    [[nodiscard]] Task<void> loadLog();
    [[nodiscard]] Task<void> loadPendingCommands();
    [[nodiscard]] Task<void> refreshLive();
    /// The one handler of request errors: closes the session for the server's refusals of it, drops an
    /// answer of an ended session, and shows every other error's text.
    void handle(const std::exception_ptr& error);

    // The audit chain.
    [[nodiscard]] Task<void> checkChain();

    // Commands.
    [[nodiscard]] Task<void> sendCommand();
    [[nodiscard]] Task<void> closeReport(QString report, QString decision);
    [[nodiscard]] Task<void> cosign(RwPolecenie polecenie);
    [[nodiscard]] Task<void> reject(RwPolecenie polecenie);
    /// The content a waiting command's second key would sign, as the text of its JSON; nothing when its
    /// `tresc` does not decode into a command of its own `rodzaj`.
    [[nodiscard]] static std::optional<QString> signedContent(const RwPolecenie& polecenie);

    // For QML.
    [[nodiscard]] QString stanName() const { return stan_.name(); }
    [[nodiscard]] QString stanPowod() const { return stan_.powod; }
    [[nodiscard]] QString ekranName() const { return ReruvuEkrany::rawName(ekran_); }
    [[nodiscard]] QString komunikatText() const { return komunikat_.value_or(QString()); }
    [[nodiscard]] QString lancuchName() const { return lancuch_.name(); }
    [[nodiscard]] QString dziennikFiltrText() const { return dziennikFiltr_.value_or(QString()); }
    void setDziennikFiltrText(const QString& filtr);
    Q_INVOKABLE void selectScreen(const QString& rawName);
    Q_INVOKABLE QString periodOf(const QString& rawName) const;
    /// signedContent() of the waiting command with this id; empty when there is none or it does not read.
    Q_INVOKABLE QString signedContentOf(const QString& id) const;

signals:
    void stanChanged();
    void ekranChanged();
    void okresyChanged();
    void kluczChanged();
    void doZastapieniaChanged();
    void robiKluczChanged();
    void serwerChanged();
    void jaChanged();
    void prawaChanged();
    void adresPlivuChanged();
    void pulsChanged();
    void terazChanged();
    void ruchChanged();
    void maszynaChanged();
    void kontoChanged();
    void nazwyChanged();
    void nazwaChanged();
    void odczytListyChanged();
    void odczytNazwyChanged();
    void zgloszeniaChanged();
    void naduzyciaChanged();
    void zespolChanged();
    void dziennikChanged();
    void dziennikIleChanged();
    void lancuchChanged();
    void poleceniaChanged();
    void komunikatChanged();
    void kartaChanged();
    void trwaChanged();
    void klientChanged();
    void ostatniRuchChanged();
    void zegarChanged();
    void propozycjaChanged();
    void tyknieciaChanged();
    void dziennikFiltrChanged();

private:
    struct Glowa;
    struct CommandContent;

    void setStan(Stan stan);
    void setKomunikat(std::optional<QString> text);
    void setTrwa(bool trwa);
    void setLancuch(Lancuch lancuch);
    void setPolecenia(std::vector<RwPolecenie> polecenia);
    void bumpOdczytNazwy();
    void setNazwa(std::optional<RwNazwa> nazwa);
    void watchSystem();
    void startTimer();
    /// Loads the key into `klucz`; the text of why it could not be read, else nothing.
    [[nodiscard]] Task<std::optional<QString>> loadKey();
    /// Reads the stored server, once it has been read nowhere else; the text of why the store could not
    /// answer, else nothing.
    [[nodiscard]] Task<std::optional<QString>> loadServer();
    /// Proposes the server of a link that came before the stored one was known.
    void takeHeldLink();
    void proposeLink(const UrlText& link);
    /// The state that follows from the key and the server.
    void settleKey(const std::optional<QString>& unreadable);
    void tick();
    void takeKey(ReruvuKlucz made);
    void setKluczBlad(std::optional<KluczBlad::Case> value);
    /// Runs the making of a key, one at a time.
    [[nodiscard]] Task<void> makeOne(std::function<Task<ReruvuKlucz>()> make);
    /// Reads the stored key and server again and takes the state they give.
    [[nodiscard]] Task<void> readKeyAgain();
    /// After a login that the key or its chip refused: reads the key again, as a start would, so that the
    /// state says why it cannot be read and offers a new one in its place. False when the key still loads.
    [[nodiscard]] Task<bool> settleVoidedKey();

    template <class T>
    [[nodiscard]] Task<T> sessionGet(std::shared_ptr<ReruvuKlient> client, QString path, ReruvuQuery query);
    [[nodiscard]] Task<void> refreshScreen();
    [[nodiscard]] Task<std::optional<QByteArray>> loadSecret(QString name);
    void writeSecret(QString name, QByteArray value);
    void removeSecret(QString name);
    [[nodiscard]] QByteArray commandContent(const QString& rodzaj, Json::Value dane, const QString& powod) const;
    [[nodiscard]] Task<RwPolecenie> sessionPost(std::shared_ptr<ReruvuKlient> client, QString path,
                                                std::map<QString, Json::Value> body);
    /// Signs with the operator key for the session that is open or opening. A close withdraws every such
    /// ask that still waits for the operator: its prompt goes, nothing is signed, and the signature fails
    /// with KluczBlad wycofany.
    [[nodiscard]] Task<P256::Signature> signForSession(ReruvuKlucz key, QByteArray message, QString reason);
    /// `key` as the login signs with it: through signForSession().
    [[nodiscard]] ReruvuKlucz sessionKey(const ReruvuKlucz& key);

    Environment env_;
    Stan stan_;
    Ekran ekran_ = Ekran::teraz;
    std::map<Ekran, QString> okresy_;
    std::optional<ReruvuKlucz> klucz_;
    std::optional<ReruvuSerwer> serwer_;
    std::optional<RwCzlonek> ja_;
    std::map<QString, QString> prawa_;
    QString adresPlivu_;
    std::optional<RwPuls> puls_;
    std::optional<RwTeraz> teraz_;
    std::optional<RwRuch> ruch_;
    std::optional<RwMaszyna> maszyna_;
    std::optional<RwKonto> konto_;
    /// Account look-ups begun; an answer to one that a later one overtook is dropped.
    std::int64_t odczytKonta_ = 0;
    std::optional<RwNazwy> nazwy_;
    std::optional<RwNazwa> nazwa_;
    std::int64_t odczytListy_ = 0;
    std::int64_t odczytNazwy_ = 0;
    std::optional<RwZgloszenia> zgloszenia_;
    /// The report state last asked for; an answer for another is not stored.
    std::optional<QString> stanZgloszen_;
    std::optional<RwNaduzycia> naduzycia_;
    std::optional<RwZespol> zespol_;
    std::vector<RwTrescWpisu> dziennik_;
    std::int64_t dziennikIle_ = 0;
    Lancuch lancuch_;
    std::vector<RwPolecenie> polecenia_;
    /// The waiting commands that the last list left out because they did not read.
    std::vector<QString> pominiete_;
    std::optional<QString> komunikat_;
    std::optional<KartaPolecenia> karta_;
    bool trwa_ = false;
    std::shared_ptr<ReruvuKlient> klient_;
    std::int64_t pokolenie_ = 0;
    WallTime ostatniRuch_;
    Timer zegar_;
    std::optional<ReruvuSerwer> propozycja_;
    std::int64_t tykniecia_ = 0;
    std::optional<QString> dziennikFiltr_;
    /// Looks for a key that could not be read again, while the state says so.
    Timer ponowKlucz_;
    bool ponawia_ = false;
    /// start() has ended.
    bool wczytany_ = false;
    /// The stored server has been read (found or not), or a server was taken since.
    bool serwerWczytany_ = false;
    /// A console link that came while the stored server was not known yet.
    std::optional<UrlText> heldLink_;
    /// Keys made so far; a load that began before the last one keeps its result to itself.
    std::int64_t kluczeZrobione_ = 0;
    std::optional<KluczBlad::Case> kluczBlad_;
    /// A key is being made; a second one is not begun meanwhile, whichever view asks.
    bool robiKlucz_ = false;
    std::vector<QMetaObject::Connection> obserwatorzy_;
    /// The session's signatures that wait for the operator; a close takes them back. Before `scope_`, whose
    /// tasks wait for them.
    WithdrawableAsks<P256::Signature> prosby_;
    Scope scope_;
};

template <class T>
Task<T> Reruvu::sessionGet(std::shared_ptr<ReruvuKlient> client, QString path, ReruvuQuery query)
{
    std::optional<T> answer;
    std::exception_ptr error;
    try {
        answer.emplace(co_await client->get<T>(std::move(path), std::move(query)));
    } catch (...) {
        error = std::current_exception();
    }
    if (client != klient_)
        throw ReruvuBlad(ReruvuBlad::Case::przerwane); // the session that asked has ended
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*answer);
}

} // namespace plivok
