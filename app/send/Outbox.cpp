/*
 * Takes dropped, pasted or chosen content to a draft and hands the draft to shipping_. Quick
 * intakes go straight to add(); slow ones call beginPreparing() and spawn a coroutine that carries
 * the value preparation_ had at its start. Whatever supersedes a preparation raises that counter,
 * so after its wait a coroutine compares the two and leaves without touching the state if they
 * differ. Staged files stay only while the draft, a shipment or the current preparation needs
 * them, which tidyStaging() enforces.
 */
#include "app/send/Outbox.h"

#include "app/send/NotesPliv.h"
#include "app/send/PromiseCollector.h"
#include "base/Log.h"
#include "base/Strings.h"

#include <algorithm>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr Log log{"wysyłanie"};

QString nothingSendable()
{
    return tx("Z tego, co upuszczono, nie da się nic wysłać.");
}

} // namespace

// shipping_ is handed targets_, so the class must go on declaring targets_ before it: members are
// built in declaration order.
Outbox::Outbox(Parts parts)
    : postbox_(parts.postbox),
      clock_(parts.clock),
      scripts_(parts.scripts),
      png_(std::move(parts.png)),
      staging_(parts.under / "Upuszczone"),
      targets_(parts.postbox, parts.clock),
      shipping_(parts.postbox, targets_, parts.clock, parts.under, std::move(parts.jpeg)),
      self_(std::make_shared<Outbox*>(this))
{
    // Files are released only when shipments come or go, so a mere change of phase needs no
    // cleaning, just the signal.
    shipping_.changed = [this](bool countChanged) {
        if (countChanged)
            tidyStaging();
        emit shipmentsChanged();
    };
    // The hook must hold self_ weakly: a strong copy would keep the shared pointer alive after the
    // Outbox, with a raw pointer inside that leads nowhere.
    postbox_.setUploadFailureHook([weak = std::weak_ptr(self_)](const QString& share) {
        if (const auto self = weak.lock())
            (*self)->uploadFailed(share);
    });
    // Whatever an earlier run left is of no use: nothing of it is in a draft or a shipment now.
    staging_.clean({});
}

Outbox::~Outbox()
{
    // scope_ is declared last and is therefore destroyed first, while the members that its
    // coroutines use still exist.
    stopPacking();
}

void Outbox::stopPacking()
{
    if (packer_)
        packer_->stop();
}

// ---- Fields

void Outbox::setDraft(std::vector<Outgoing> draft)
{
    // Compared before the move, which leaves the argument's contents unspecified. Cleaning runs
    // even for an equal draft, because beginPreparing() and discard() may replace an empty draft
    // by an empty one while old staged files remain.
    const bool differs = draft != draft_;
    draft_ = std::move(draft);
    tidyStaging();
    if (differs)
        emit draftChanged();
}

void Outbox::setPreparing(bool preparing, bool packing)
{
    if (preparing != preparing_) {
        preparing_ = preparing;
        emit preparingChanged();
    }
    if (packing != packing_) {
        packing_ = packing;
        emit packingChanged();
    }
    // Progress returns to 0 as soon as packing ends, so the next packing does not start from the
    // last fraction.
    if (!packing && packProgress_ != 0) {
        packProgress_ = 0;
        emit packProgressChanged();
    }
}

void Outbox::setNotice(std::optional<QString> notice)
{
    if (notice == notice_)
        return;
    notice_ = std::move(notice);
    emit noticeChanged();
}

void Outbox::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    emit visibleChanged();
    shipping_.setVisible(visible);
}

void Outbox::tidyStaging()
{
    // The folder of the running preparation is passed separately, since its files belong to no
    // draft or shipment yet.
    std::vector<fs::path> keep;
    keep.reserve(draft_.size());
    for (const Outgoing& item : draft_)
        keep.push_back(item.url);
    for (const Shipment& shipment : shipping_.list())
        for (const Outgoing& item : shipment.files)
            keep.push_back(item.url);
    staging_.clean(keep, preparingFolder_);
}

// ---- Intake

bool Outbox::take(const Pasteboard& board)
{
    const auto content = PasteContent::read(board);
    if (!content)
        return false;
    // The folder has to exist before Intake::of, which writes into it.
    const auto folder = staging_.newFolder();
    if (!folder)
        return false;
    Intake intake = Intake::of(*content, board, *folder);
    switch (intake.kind) {
    case Intake::Kind::ready:
        return add(std::move(intake.items));
    case Intake::Kind::files:
        return take(std::move(intake.files));
    case Intake::Kind::promises:
        // beginPreparing() must come before preparation_ is read for the coroutine, as it raises
        // the counter. If it goes from 4 to 5, the coroutine carries 5; a later intake makes it 6
        // and the result for 5 is dropped. The true returned here means only that work began; a
        // failure shows up later as a notice.
        beginPreparing(*folder);
        scope_.spawn(receivePromises(std::move(intake.promises), *folder, preparation_));
        return true;
    case Intake::Kind::notes:
        beginPreparing(*folder);
        scope_.spawn(exportNotes(intake.notes, *folder, preparation_));
        return true;
    case Intake::Kind::pictures:
        beginPreparing(*folder);
        scope_.spawn(writePictures(std::move(intake.pictures), *folder, preparation_));
        return true;
    }
    return false;
}

bool Outbox::take(std::vector<fs::path> files, const std::optional<fs::path>& folder)
{
    const auto kept = Outgoing::sendable(files);
    // A pipe, a socket or a device cannot go. Among files it is left out as any other part that cannot
    // be taken; alone, the intake ends in its notice as a failed preparation does, so that the screen it
    // opens says why nothing is there to send.
    if (kept.empty() && std::ranges::any_of(files, [](const fs::path& url) { return Outgoing::isSpecial(url); })) {
        cancelPreparation();
        setDraft({});
        setNotice(tx("Wysłać można tylko pliki i foldery."));
        return true;
    }
    std::vector<fs::path> folders;
    for (const auto& url : kept) {
        std::error_code error;
        if (fs::is_directory(url, error))
            folders.push_back(url);
    }
    if (!folders.empty()) {
        // receivePromises() passes its own folder, so archives of promised folders are written
        // where the promised files already are.
        const auto into = folder ? folder : staging_.newFolder();
        if (!into)
            return false;
        beginPreparing(*into);
        // beginPreparing() has just set packing to false; this second call raises it.
        setPreparing(true, true);
        packer_ = std::make_shared<FolderPacker>();
        // Taken after beginPreparing(), so reports from a packer that has since been superseded
        // are ignored.
        const std::int64_t generation = preparation_;
        packer_->progress = [this, generation](double fraction) {
            if (generation != preparation_ || fraction == packProgress_)
                return;
            packProgress_ = fraction;
            emit packProgressChanged();
        };
        scope_.spawn(packFolders(kept, std::move(folders), *into, generation));
        return true;
    }
    std::vector<Outgoing> items;
    items.reserve(kept.size());
    for (const auto& url : kept)
        items.push_back(Outgoing::file(url));
    return add(std::move(items));
}

bool Outbox::add(std::vector<Outgoing> items)
{
    std::vector<Outgoing> kept;
    // Texts need no file check. Nothing is changed until at least one item has passed, so a false
    // result leaves the current draft and any running preparation alone.
    for (auto& item : items) {
        const fs::path url[] = {item.url};
        if (item.kind == ItemKind::text || !Outgoing::plainFiles(url).empty())
            kept.push_back(std::move(item));
    }
    if (kept.empty())
        return false;
    cancelPreparation();
    setNotice(std::nullopt);
    setDraft(std::move(kept));
    return true;
}

void Outbox::beginPreparing(const fs::path& folder)
{
    // The order matters: cancelPreparation() clears preparingFolder_, so it is set afterwards, yet
    // before setDraft(), whose cleaning would otherwise not know that the new folder is in use.
    cancelPreparation();
    preparingFolder_ = folder;
    setPreparing(true, false);
    setNotice(std::nullopt);
    setDraft({});
}

void Outbox::cancelPreparation()
{
    // A waiting coroutine is not interrupted; it finds the changed number when it resumes. Only
    // the packer is told to stop.
    ++preparation_;
    preparingFolder_.reset();
    if (const auto packer = std::exchange(packer_, nullptr))
        packer->stop();
    setPreparing(false, false);
}

void Outbox::discard()
{
    cancelPreparation();
    setNotice(std::nullopt);
    setDraft({});
}

// Called after cancelPreparation(), when preparingFolder_ is empty, so the cleaning no longer
// spares what the failed attempt left behind.
void Outbox::failPreparation(const char* logLine, const QString& notice)
{
    log.notice(logLine);
    setNotice(notice);
    tidyStaging();
}

Task<void> Outbox::packFolders(std::vector<fs::path> kept, std::vector<fs::path> folders, fs::path into,
                               std::int64_t generation)
{
    // This copy keeps the packer alive once cancelPreparation() has let go of packer_; sawChange()
    // is still asked at the end.
    const auto packer = packer_;
    const auto archives = co_await packer->pack(std::move(folders), into);
    if (generation != preparation_)
        co_return;
    cancelPreparation();
    if (archives) {
        std::vector<Outgoing> items;
        // Loose files come first, then the archives: a.txt, a folder and b.txt become a.txt, b.txt
        // and the archive.
        for (const auto& url : kept) {
            std::error_code error;
            if (!fs::is_directory(url, error))
                items.push_back(Outgoing::file(url));
        }
        for (const auto& archive : *archives)
            items.push_back(Outgoing::file(archive));
        if (add(std::move(items)))
            co_return;
    }
    if (packer->sawChange())
        failPreparation("plik zmienił się w trakcie pakowania",
                        tx("Plik w folderze zmienił się w trakcie pakowania. Spróbuj jeszcze raz."));
    else
        failPreparation("folder się nie spakował", tx("Folderu nie udało się spakować."));
}

Task<void> Outbox::receivePromises(std::vector<std::shared_ptr<FilePromise>> promises, fs::path into,
                                   std::int64_t generation)
{
    auto files = co_await PromiseCollector::receive(std::move(promises), into, clock_);
    if (generation != preparation_)
        co_return;
    // take() may find folders among the received files and start packing, which is a new
    // preparation with its own number. This one must therefore be closed first, not after.
    cancelPreparation();
    if (!take(std::move(files), into))
        failPreparation("obiecane pliki nie przyszły", nothingSendable());
}

Task<void> Outbox::exportNotes(int count, fs::path into, std::int64_t generation)
{
    // Lives in the coroutine's frame, because `host` may refer to it across both waits.
    NoScriptHost none;
    ScriptHost& host = scripts_ ? *scripts_ : none;
    std::vector<Outgoing> items;
    std::optional<NotesPlivError> failure;
    try {
        auto notes = co_await NotesPliv::fetch(host);
        items = co_await NotesPliv::exportNotes(std::move(notes), count, into, png_);
    } catch (const NotesPlivError& error) {
        failure = error;
    }
    // Checked after the try block so that a superseded export drops its error as well as its
    // items; otherwise an old failure could put its notice over a newer draft.
    if (generation != preparation_)
        co_return;
    cancelPreparation();
    if (failure) {
        setNotice(failure->message());
        tidyStaging();
    } else if (!add(std::move(items))) {
        setNotice(nothingSendable());
        tidyStaging();
    }
}

Task<void> Outbox::writePictures(std::vector<ContentFiles::Picture> pictures, fs::path into, std::int64_t generation)
{
    std::vector<ContentFiles::Picture> ready;
    for (auto& picture : pictures) {
        if (!ContentFiles::isTiff(picture.extension)) {
            ready.push_back(std::move(picture));
            continue;
        }
        // Without a converter `png` stays empty and the TIFF is left out, just as when decoding
        // fails.
        std::optional<QByteArray> png;
        if (png_)
            png = co_await png_(picture.bytes);
        if (generation != preparation_)
            co_return;
        // A picture that cannot be decoded is left out, and the next takes its number.
        if (png)
            ready.push_back({std::move(*png), QStringLiteral("png")});
    }
    if (generation != preparation_)
        co_return;
    cancelPreparation();
    if (!add(ContentFiles::imageItems(ready, into))) {
        setNotice(nothingSendable());
        tidyStaging();
    }
}

// ---- Shipments

void Outbox::send(const SendTarget& to)
{
    if (draft_.empty())
        return;
    // The draft is emptied only if the shipment was accepted; otherwise it stays for another
    // recipient. The files must be in shipping_.list() by the time setDraft() cleans, since from
    // then on only that list keeps them.
    if (shipping_.send(draft_, to))
        setDraft({});
}

} // namespace plivok
