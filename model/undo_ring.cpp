#include "model/undo_ring.h"
#include "model/undo_held_step.h"

#include "model/frame.h"
#include "model/groups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/packing.h"
#include "model/stave_moves.h"
#include "model/systems.h"
#include "model/utilities.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "model/score_window.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

std::int32_t UndoDepth = INT32_MAX;
std::int32_t UndoWritePos = 0;
std::int32_t UndoCount = 0;

static_assert(std::is_trivially_copyable_v<TUndoHeader>);
static_assert(sizeof(TPageRecord) == 80);
static_assert(UndoHeaderSize == 112);

namespace {

constexpr int kMsgUndoExhausted = 981;
constexpr int kMsgUndoOff = 982;

int g_fd = -1;
std::string g_fileName;
// The one record buffer for writes (the stave images are copied in).
std::unique_ptr<std::uint8_t[]> g_buffer;

bool RingActive() { return UndoDepth > 0 && g_fd >= 0; }

[[noreturn]] void ThrowIo(int error, const char* what)
{
    throw std::system_error(error, std::generic_category(), what);
}

std::int64_t SlotOffset(std::int32_t slot) { return std::int64_t(slot) * std::int64_t(UndoRecordSize); }

void WriteSlot(std::int32_t slot, const std::uint8_t* data)
{
    std::size_t done = 0;
    while (done < UndoRecordSize) {
        ssize_t n = ::pwrite(g_fd, data + done, UndoRecordSize - done, off_t(SlotOffset(slot) + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ThrowIo(n < 0 ? errno : EIO, "Cannot write the undo file");
        done += std::size_t(n);
    }
}

// False when the slot lies beyond the end of the file (it was never
// written); a record cut short is an error.
bool ReadSlot(std::int32_t slot, std::uint8_t* data)
{
    std::size_t done = 0;
    while (done < UndoRecordSize) {
        ssize_t n = ::pread(g_fd, data + done, UndoRecordSize - done, off_t(SlotOffset(slot) + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowIo(errno, "Cannot read the undo file");
        if (n == 0) {
            if (done == 0)
                return false;
            ThrowIo(EIO, "The undo file is damaged");
        }
        done += std::size_t(n);
    }
    return true;
}

const TStave* StaveImage(const Score& score, int stave)
{
    return stave >= 0 && stave <= MaxStaves ? score.Staves[stave].get() : nullptr;
}

// Writes one record at the write position and advances the ring.
void Append(const Score& score, const EditSession& session, std::uint8_t kind, int count, int stave)
{
    alignas(8) TUndoHeader h{};
    h.entry = UndoCount;
    h.count = count;
    h.page = score.PageLayout;
    h.staveSize = score.StaveSize;
    h.kind = kind;
    h.stave = stave;
    h.curStave = session.CurStave;
    h.insertX = session.InsertX;
    std::memcpy(g_buffer.get(), &h, UndoHeaderSize);
    if (const TStave* image = StaveImage(score, stave))
        std::memcpy(g_buffer.get() + UndoHeaderSize, static_cast<const void*>(image), sizeof(TStave));
    else
        std::memset(g_buffer.get() + UndoHeaderSize, 0, sizeof(TStave));
    if (UndoWritePos < 0 || UndoWritePos >= UndoDepth)
        UndoWritePos = 0;
    WriteSlot(UndoWritePos, g_buffer.get());
    ++UndoCount;
    if (++UndoWritePos >= UndoDepth)
        UndoWritePos = 0;
    UpdateUndoAction(&session.Window());
}

// One operation needs this many slots in a row: the ring grows for the rest
// of the run rather than let the operation overwrite its own records.
void MakeRoom(std::int64_t records)
{
    std::int64_t needed = std::int64_t(UndoWritePos) + records;
    if (needed > UndoDepth)
        UndoDepth = std::int32_t(std::min<std::int64_t>(needed, INT32_MAX));
}

bool ValidKind(int kind) { return kind >= ukStave && kind <= ukWholeScore; }

void SaveStave(const Score& score, const EditSession& session, int stave, int kind);

// Kind-1 records of staves last down to first+1, as far as they exist; the
// number written.
int SaveStavesDown(const Score& score, const EditSession& session, int last, int first)
{
    int written = 0;
    for (int s = last; s > first; --s)
        if (s >= -1 && s <= score.NStaves) {
            SaveStave(score, session, s, ukStave);
            ++written;
        }
    return written;
}

void SaveRange(const Score& score, const EditSession& session, int first, int kind, int count)
{
    if (!RingActive() || !ValidKind(kind))
        return;
    if (kind == ukWholeScore9)
        kind = ukWholeScore;
    count = std::max(count, 0);
    MakeRoom(kind == ukWholeScore ? std::int64_t(score.NStaves) + 1 : count);
    switch (kind) {
    case ukInsert:
        if (first < score.NStaves)
            SaveStave(score, session, first + 1, ukMoveBelow);
        break;
    case ukRange:
        // The range record counts the records its step takes back: staves
        // beyond the score write none, so they must not be counted.
        count = SaveStavesDown(score, session, first + count - 1, first) + 1;
        break;
    case ukAllStaves:
        for (int s = 1; s < score.NStaves; ++s)
            SaveStave(score, session, s, ukStave);
        first = count = score.NStaves;
        break;
    case ukWholeScore:
        for (int s = 1; s <= score.NStaves; ++s)
            SaveStave(score, session, s, ukStave);
        first = count = score.NStaves;
        break;
    default:
        break;
    }
    Append(score, session, std::uint8_t(kind), count, first);
}

void SaveStave(const Score& score, const EditSession& session, int stave, int kind)
{
    if (kind == ukWholeScore9 || kind == ukWholeScore) {
        SaveRange(score, session, stave, kind, 1);
        return;
    }
    if (kind == ukMarker || !ValidKind(kind))
        return;
    if (stave < -1 || stave > score.NStaves || !RingActive())
        return;
    if (kind == ukStaveAndNext && stave < score.NStaves)
        SaveStave(score, session, stave + 1, ukStave);
    Append(score, session, std::uint8_t(kind), 1, stave);
}

// The disk holding the ring has no room left: every further record would
// fail as this one did, and every edit with it. The ring goes (freeing what
// its file held) and undo stays off for the rest of the run, which the user
// is told this once; the edit goes on without its record.
void SwitchOffForWantOfRoom(const EditSession& session, const std::system_error& error)
{
    UndoClose();
    UndoDepth = 0;
    UpdateUndoAction(&session.Window());
    const std::string text = std::string(error.what()) + ".\n\nThere is no room left on the disk for the undo file. The program "
               "goes on without it: from now on an edit cannot be taken back with Undo. Make some room on the "
               "disk and start the program again to have Undo back.";
    WarningBox(text);
}

// Runs a save; when a write fails the ring drops the whole save, so no
// operation is left half recorded.
template <class Save>
void Transaction(const EditSession& session, Save&& save)
{
    const std::int32_t count = UndoCount, pos = UndoWritePos, depth = UndoDepth;
    const auto dropSave = [&] {
        UndoCount = count;
        UndoWritePos = pos;
        UndoDepth = depth;
    };
    try {
        save();
    } catch (const std::system_error& error) {
        dropSave();
        if (platform::NoRoomError(error.code().value())) {
            SwitchOffForWantOfRoom(session, error);
            return;
        }
        UpdateUndoAction(&session.Window());
        throw;
    } catch (...) {
        dropSave();
        UpdateUndoAction(&session.Window());
        throw;
    }
}

// ---------------------------------------------------------------------------
// Steps. A step first reads every record it will take back (the plan), then
// restores them, so a failed read changes nothing.

struct PlannedStep {
    enum Outcome { Refused, Stale, Taken } outcome = Refused;
    bool checkPage = true;
    // Aligned, so that the page record inside the packed header is too.
    alignas(8) TUndoHeader header{};
    std::unique_ptr<TStave> image;   // only for a stave that the step restores
    std::vector<PlannedStep> nested;
};

// The page-level stave 0 (headers, footers, page texts) is restored like
// any other; -1 marks a record without an image.
bool RestoresImage(const TUndoHeader& h)
{
    return h.kind <= ukAllStaves && h.stave >= 0 && h.stave <= MaxStaves;
}

// Kind 2 puts the stave back before stave s, adding a slot at the end.
bool DeleteUndoInserts(int s, int nstaves) { return s >= 1 && s <= nstaves + 1 && nstaves < MaxStaves; }

// Kind 3 removes up to count staves after s.
int InsertUndoRemovals(int s, int count, int nstaves)
{
    return s < 0 ? 0 : std::clamp(nstaves - s, 0, count);
}

class Planner {
public:
    explicit Planner(int nstaves) : nstaves_(nstaves), buffer_(new std::uint8_t[UndoRecordSize]) {}

    PlannedStep Plan(bool checkPage)
    {
        PlannedStep step;
        step.checkPage = checkPage;
        if (UndoCount <= 0)
            return step;
        --UndoCount;
        if (--UndoWritePos < 0)
            UndoWritePos = UndoDepth - 1;
        if (!ReadSlot(UndoWritePos, buffer_.get())) {
            step.outcome = PlannedStep::Stale;
            return step;
        }
        std::memcpy(&step.header, buffer_.get(), UndoHeaderSize);
        const TUndoHeader& h = step.header;
        // A later record has taken the slot: this entry is gone.
        if (h.entry != UndoCount) {
            step.outcome = PlannedStep::Stale;
            return step;
        }
        if (!ValidKind(h.kind) || h.kind == ukMarker || h.kind == ukWholeScore9 || h.count < 0
            || h.count > MaxStaves || h.stave > MaxStaves)
            ThrowIo(EIO, "The undo file is damaged");
        step.outcome = PlannedStep::Taken;
        if (RestoresImage(h)) {
            step.image = std::make_unique<TStave>();
            std::memcpy(static_cast<void*>(step.image.get()), buffer_.get() + UndoHeaderSize,
                        sizeof(TStave));
        }

        // How many older records belong to this one; the kinds that look at
        // the number of staves see it as the earlier steps leave it.
        int nested = 0;
        bool nestedCheckPage = true;
        switch (h.kind) {
        case ukDelete:
            if (DeleteUndoInserts(h.stave, nstaves_))
                ++nstaves_;
            nested = h.count - 1;
            break;
        case ukInsert:
            nstaves_ -= InsertUndoRemovals(h.stave, h.count, nstaves_);
            nested = h.stave < nstaves_ ? 1 : 0;
            break;
        case ukStaveAndNext:
            nested = h.stave < nstaves_ ? 1 : 0;
            break;
        case ukRange:
            nested = h.count - 1;
            break;
        case ukAllStaves:
            nstaves_ = h.count;
            nested = h.count - 1;
            nestedCheckPage = false;
            break;
        case ukWholeScore:
            nstaves_ = h.count;
            nested = h.count;
            break;
        default:
            break;
        }
        for (int i = 0; i < nested; ++i)
            step.nested.push_back(Plan(nestedCheckPage));
        return step;
    }

private:
    int nstaves_;
    std::unique_ptr<std::uint8_t[]> buffer_;
};

void WarnUndo(int id)
{
    ShowWarningOnce(id, WarnAllButLevel4, false);
}

void RestorePageGeometry(Score& score, const EditSession& session, const TUndoHeader& h)
{
    std::int64_t oldWidth = UsableWidthPixels(score, score.PageLayout, score.StaveSize);
    score.PageLayout = h.page;
    score.StaveSize = h.staveSize;
    if (UsableWidthPixels(score, score.PageLayout, score.StaveSize) != oldWidth) {
        session.Window().AllocatePageImage();
        session.Window().UpdatePageExtent();
    }
}

void CheckPage(const Score& score, EditSession& session, const PlannedStep& step, std::uint16_t notedPage, bool& restored)
{
    if (!step.checkPage || session.CurStave < 1 || session.CurStave > score.NStaves || !score.Staves[session.CurStave])
        return;
    std::uint16_t page = score.Staves[session.CurStave]->pagen;
    if (page != 0 && page != notedPage) {
        session.SetCurrentPage(page);
        restored = true;
    }
}

void InsertStaveSlot(Score& score, int s)
{
    ++score.NStaves;
    score.Staves[score.NStaves] = std::make_unique<TStave>();
    std::rotate(score.Staves + s, score.Staves + score.NStaves, score.Staves + score.NStaves + 1);
}

void RemoveStavesAfter(Score& score, int s, int count)
{
    for (int i = s + 1; i <= s + count; ++i)
        score.Staves[i].reset();
    std::move(score.Staves + s + count + 1, score.Staves + score.NStaves + 1, score.Staves + s + 1);
    score.NStaves = std::uint16_t(score.NStaves - count);
}

void Apply(Score& score, EditSession& session, PlannedStep& step, int& staveOut, bool& restored, const UndoRepaginate& repaginate);

void ApplyNested(Score& score, EditSession& session, PlannedStep& step, const UndoRepaginate& repaginate)
{
    for (PlannedStep& nested : step.nested) {
        int stave = 0;
        bool restored = false;
        Apply(score, session, nested, stave, restored, repaginate);
    }
}

void Apply(Score& score, EditSession& session, PlannedStep& step, int& staveOut, bool& restored, const UndoRepaginate& repaginate)
{
    if (step.outcome == PlannedStep::Refused) {
        WarnUndo(kMsgUndoExhausted);
        return;
    }
    const std::uint16_t notedPage = session.CurrentPage();
    if (step.outcome == PlannedStep::Stale) {
        WarnUndo(kMsgUndoExhausted);
        CheckPage(score, session, step, notedPage, restored);
        return;
    }
    const TUndoHeader& h = step.header;
    const int s = h.stave;
    bool haveOldSy = false;
    std::int32_t oldSy = 0;
    if (h.kind != ukWholeScore) {
        staveOut = s;
        if (s >= 0 && s <= score.NStaves && score.Staves[s]) {
            oldSy = score.Staves[s]->sy;
            haveOldSy = true;
        }
        if (h.kind != ukDelete && step.image)
            score.Staves[s] = std::move(step.image);
    }

    switch (h.kind) {
    case ukStave:
        // The record is the stave as it was: nothing is packed after it.
        break;
    case ukDelete:
        if (DeleteUndoInserts(s, score.NStaves)) {
            InsertStaveSlot(score, s);
            score.Staves[s] = std::move(step.image);
        }
        ApplyNested(score, session, step, repaginate);
        break;
    case ukInsert:
        RemoveStavesAfter(score, s, InsertUndoRemovals(s, h.count, score.NStaves));
        ApplyNested(score, session, step, repaginate);
        break;
    case ukMoveBelow:
        if (haveOldSy && score.Staves[s]) {
            int dy = score.Staves[s]->sy - oldSy;
            if (dy != 0)
                for (int t = s + 1; t <= score.NStaves; ++t)
                    MoveStaveBy(score, t, dy);
        }
        break;
    case ukStaveAndNext:
    case ukRange:
        ApplyNested(score, session, step, repaginate);
        break;
    case ukAllStaves:
        score.NStaves = std::uint16_t(h.count);
        for (int t = 1; t <= score.NStaves; ++t)
            if (!score.Staves[t])
                AllocateStave(score, t);
        ApplyNested(score, session, step, repaginate);
        // Repaginating takes its own whole-score snapshot: a further undo
        // takes the pagination back.
        if (repaginate)
            repaginate();
        break;
    case ukWholeScore:
        for (int t = 1; t <= MaxStaves && (t <= score.NStaves || t <= h.count); ++t) {
            if (t <= h.count)
                AllocateStave(score, t);
            else
                score.Staves[t].reset();
        }
        score.NStaves = std::uint16_t(h.count);
        ApplyNested(score, session, step, repaginate);
        UpdatePageCount(score, session);
        break;
    default:
        break;
    }

    RestorePageGeometry(score, session, h);
    session.CurStave = std::uint16_t(std::clamp<std::int32_t>(h.curStave, 0, MaxStaves));
    session.InsertX = h.insertX;
    restored = true;
    UpdateUndoAction(&session.Window());
    CheckPage(score, session, step, notedPage, restored);
}

// Shows the replay to the window for as long as a step restores.
class ReplayScope {
public:
    explicit ReplayScope(const EditSession& session) : window_(session.Window()), previous_(window_.undoReplay)
    {
        window_.undoReplay = true;
    }
    ~ReplayScope() { window_.undoReplay = previous_; }
    ReplayScope(const ReplayScope&) = delete;
    ReplayScope& operator=(const ReplayScope&) = delete;

private:
    ScoreWindow& window_;
    bool previous_;
};

// Ring files: the prefix and six characters.
constexpr std::string_view UndoFilePrefix = "SCVundo-";

// Where ring files go: the data folder, else the program's own temporary
// folder.
std::vector<std::string> UndoFolders()
{
    std::vector<std::string> folders;
    std::string refused;
    for (const std::string& folder : {platform::DataFolder(), platform::PrivateTempFolder(refused)})
        if (!folder.empty())
            folders.push_back(folder);
    return folders;
}

} // namespace

void LoadUndoDepth(const FrameSettings& settings)
{
    UndoDepth = std::max(settings.UndoDepthSetting, 0);
}

void UndoOpen(ScoreWindow* window)
{
    UndoClose();
    if (UndoDepth <= 0)
        return;
    std::string name;
    int fd = -1;
    for (const std::string& dir : UndoFolders()) {
        name = dir + "/" + std::string(UndoFilePrefix) + "XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            break;
    }
    if (fd < 0)
        ThrowIo(errno, "Cannot create the undo file");
    // Held for as long as the ring is open (the descriptor's own lock, never
    // passed to another program), so that a later start can tell this ring
    // from one a killed run left.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        ::unlink(name.c_str());
        ThrowIo(error, "Cannot create the undo file");
    }
    g_fd = fd;
    g_fileName = name;
    g_buffer.reset(new std::uint8_t[UndoRecordSize]);
    UndoWritePos = 0;
    UndoCount = 0;
    UpdateUndoAction(window);
}

int RemoveAbandonedUndoFiles()
{
    int removed = 0;
    for (const std::string& folder : UndoFolders()) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() == UndoFilePrefix.size() + 6 && name.starts_with(UndoFilePrefix)
                && platform::RemoveIfUnlocked(it->path().string()) == platform::LockedFile::Removed)
                ++removed;
        }
    }
    return removed;
}

void UndoClose()
{
    if (g_fd >= 0) {
        ::close(g_fd);
        ::unlink(g_fileName.c_str());
    }
    g_fd = -1;
    g_fileName.clear();
    g_buffer.reset();
    UndoWritePos = 0;
    UndoCount = 0;
}

const std::string& UndoFileName() { return g_fileName; }

void UndoSaveStave(const Score& score, const EditSession& session, int stave, int kind, bool markModified)
{
    if (markModified)
        session.Window().SetModified(true);
    Transaction(session, [&] { SaveStave(score, session, stave, kind); });
}

void UndoSaveRange(const Score& score, const EditSession& session, int first, int kind, int count, bool markModified)
{
    if (markModified)
        session.Window().SetModified(true);
    Transaction(session, [&] { SaveRange(score, session, first, kind, count); });
}

void UndoSaveInsertion(const Score& score, const EditSession& session, int after, int count, bool eachBelow)
{
    if (!RingActive())
        return;
    if (!eachBelow) {
        UndoSaveRange(score, session, after, ukInsert, count);
        return;
    }
    Transaction(session, [&] {
        MakeRoom(std::int64_t(score.NStaves) - after + 1);
        if (after < score.NStaves)
            SaveRange(score, session, after + 1, ukRange, score.NStaves - after);
        Append(score, session, ukInsert, std::max(count, 0), after);
    });
}

void UndoSaveInsert(const Score& score, const EditSession& session, int first, int last, int kind)
{
    if (!RingActive() || !ValidKind(kind))
        return;
    Transaction(session, [&] {
        MakeRoom(std::max(last - first + 1, 1));
        int count = SaveStavesDown(score, session, last, first) + 1;
        Append(score, session, std::uint8_t(kind), count, first);
    });
}

void UndoSaveSystem(const Score& score, const EditSession& session, int stave)
{
    if (stave < 1 || stave > score.NStaves)
        return;
    StaveRange system = GetStaveGroup(score, stave);
    UndoSaveRange(score, session, system.first, ukRange, system.last - system.first + 1);
}

void UndoDiscard(int count, ScoreWindow* window)
{
    if (UndoDepth <= 0)
        return;
    for (count = std::min(count, UndoCount); count > 0; --count) {
        --UndoCount;
        if (--UndoWritePos < 0)
            UndoWritePos = UndoDepth - 1;
    }
    UpdateUndoAction(window);
}

void UndoStep(Score& score, EditSession& session, int& stave, bool& restored, bool checkPage, const UndoRepaginate& repaginate)
{
    restored = false;
    if (UndoDepth <= 0) {
        WarnUndo(kMsgUndoOff);
        return;
    }
    if (UndoCount <= 0 || g_fd < 0) {
        WarnUndo(kMsgUndoExhausted);
        return;
    }
    const std::int32_t count = UndoCount, pos = UndoWritePos;
    PlannedStep plan;
    try {
        plan = Planner(score.NStaves).Plan(checkPage);
    } catch (...) {
        UndoCount = count;
        UndoWritePos = pos;
        throw;
    }
    ReplayScope replay(session);
    Apply(score, session, plan, stave, restored, repaginate);
    UpdateUndoAction(&session.Window());
}

void Undo(Score& score, EditSession& session)
{
    int stave = 0;
    bool restored = false;
    UndoStep(score, session, stave, restored, true, {});
}

bool UndoAvailable() { return UndoCount > 0; }

namespace {

// The header's first spare byte marks the held step.
constexpr std::uint8_t HeldMark = 1;

// The header of the newest entry while the ring still holds it.
bool ReadNewestHeader(TUndoHeader& h, std::int32_t& slot)
{
    if (!RingActive() || UndoCount < 1)
        return false;
    slot = UndoWritePos > 0 ? UndoWritePos - 1 : UndoDepth - 1;
    if (::pread(g_fd, &h, UndoHeaderSize, off_t(SlotOffset(slot))) != ssize_t(UndoHeaderSize))
        return false;
    return h.entry == UndoCount - 1;
}

// Marks the newest entry held or not. A mark that cannot be written leaves
// the entry a step of its own, as every entry was before holding.
void MarkNewest(bool held)
{
    alignas(8) TUndoHeader h{};
    std::int32_t slot = 0;
    if (!ReadNewestHeader(h, slot) || (h.unused[0] == HeldMark) == held)
        return;
    h.unused[0] = held ? HeldMark : 0;
    [[maybe_unused]] const ssize_t written = ::pwrite(g_fd, &h, UndoHeaderSize, off_t(SlotOffset(slot)));
}

} // namespace

void UndoHoldNewest() { MarkNewest(true); }

bool UndoHeldCovers(int first, int last)
{
    alignas(8) TUndoHeader h{};
    std::int32_t slot = 0;
    if (!ReadNewestHeader(h, slot) || h.unused[0] != HeldMark)
        return false;
    if (h.kind == ukStave)
        return first == h.stave && last == h.stave;
    return h.kind == ukRange && first >= h.stave && last <= h.stave + h.count - 1;
}

void UndoReleaseHeld() { MarkNewest(false); }

void UpdateUndoAction(ScoreWindow* window)
{
    if (window)
        window->SetUndoEnabled(UndoCount > 0);
}
