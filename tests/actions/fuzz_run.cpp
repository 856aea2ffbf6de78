/*
 * Searches for faults by playing generated action sequences on the start scores, and cuts a
 * failing sequence down to a short one. The parent process only starts children and reads their
 * ends: each child is this same program run with --play or --replay, so a crash or hang costs one
 * sequence and not the whole run. A child tells its outcome through its exit code and the text
 * Report prints, which KindOf takes apart again, so the two must change together. A played
 * sequence also reaches the parent through a record file, written action by action. ShrinkSequence
 * knows nothing of processes; it asks a function which candidates still fail, and ShrinkAndPrint
 * answers with a batch of replays.
 */
#include "actions/fuzz_run.h"

#include "actions/action_generator.h"
#include "actions/action_player.h"
#include "actions/watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Spawn copies these entries, so a child sees the parent's environment along with whatever is
// added for it.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// KindOf takes exit code 0 as clean before it looks at the log, so this must not be zero.
constexpr int FaultExitCode = 2;

// One set of options serves parent and children. RunFuzz writes seed, index, length, budget,
// record and agreeEvery back into a child's arguments, so an option that should affect play has to
// be added there as well as in ReadOptions.
struct Options {
    std::string mode;
    std::uint64_t seed = 1;
    int index = 0;
    int sequences = 10;
    int length = 150;
    int jobs = 1;
    // With 3, the sequences 0, 3, 6 and so on get the agreement check after they played without a
    // fault. It governs --play; a replay runs the check whatever this says.
    int agreeEvery = 1;
    double budget = 20;
    bool keepGoing = false;
    bool shrink = true;
    std::string record;
    std::string replay;
    std::string start;
    std::string kind;
    // A shrinking candidate counts as failing only if its message contains this text, which tells
    // apart two faults of the same kind. When it is not given, every message passes.
    std::string saying;
};

// Arguments are taken from left to right, so a later mode or value replaces an earlier one, and an
// argument that matches no option is passed over.
Options ReadOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the value, so the loop does not read it as an option. An option standing
        // last gets an empty text, which the number conversions turn into 0; --jobs then still
        // becomes 1 through its lower bound.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--fuzz" || a == "--play" || a == "--starts")
            o.mode = a;
        else if (a == "--replay" || a == "--shrink") {
            o.mode = a;
            o.replay = next();
        } else if (a == "--kind")
            o.kind = next();
        else if (a == "--saying")
            o.saying = next();
        else if (a == "--seed")
            o.seed = std::strtoull(next().c_str(), nullptr, 10);
        else if (a == "--index")
            o.index = std::atoi(next().c_str());
        else if (a == "--sequences")
            o.sequences = std::atoi(next().c_str());
        else if (a == "--length")
            o.length = std::atoi(next().c_str());
        else if (a == "--jobs")
            o.jobs = std::max(1, std::atoi(next().c_str()));
        else if (a == "--budget")
            o.budget = std::atof(next().c_str());
        else if (a == "--agree-every")
            o.agreeEvery = std::max(0, std::atoi(next().c_str()));   // 0: never
        else if (a == "--keep-going")
            o.keepGoing = true;
        else if (a == "--no-shrink")
            o.shrink = false;
        else if (a == "--record")
            o.record = next();
        else if (a == "--start")
            o.start = next();
    }
    return o;
}

// Child and parent each work out the start score from the index alone, so StartScores must give
// the same list in the same order in both. With 5 starts, sequence 7 plays on the one at position
// 2. The list is built once per process.
std::string StartOf(int index)
{
    static const std::vector<std::string> starts = StartScores();
    return starts[std::size_t(index) % starts.size()];
}

// Spreads the run's seed so that neighbouring seeds do not share sequences: seed 1 gives 1000003,
// 1000004 and on, seed 2 begins at 2000006. The two ranges would meet only after 1000003
// sequences. The product wraps as unsigned arithmetic does, which does no harm to a seed.
std::uint64_t SequenceSeed(std::uint64_t seed, int index) { return seed * 1000003u + std::uint64_t(index); }

// A file that cannot be opened reads as an empty text, not as an error; KindOf then goes by the
// exit status alone.
std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Prints the outcome as the parent reads it: "FAULT kind: message", the
// sequence, or "clean: N actions".
int Report(const std::string& header, const PlayOutcome& outcome, const std::vector<UserAction>& played)
{
    // An empty kind is what marks a clean outcome, so every Fault needs a kind that is not empty.
    if (outcome.fault.empty()) {
        std::printf("clean: %d actions\n", outcome.played);
        return 0;
    }
    // KindOf cuts the kind at the first colon after "FAULT " and the message at the line
    // "sequence:", so a kind must hold no colon. The header may hold some, as in "start:
    // template:NAME", because it comes before the word FAULT.
    std::printf("%sFAULT %s: %s\nsequence:\n%send of sequence\n", header.c_str(), outcome.fault.c_str(),
                outcome.message.c_str(), SequenceText(played).c_str());
    return FaultExitCode;
}

std::optional<Fault> AgreementFault(ActionPlayer& player, const std::string& start);

// --play: generates and plays one sequence.
int RunPlay(const Options& o)
{
    const std::string start = StartOf(o.index);
    const std::string header = "start: " + start + "\nseed " + std::to_string(o.seed) + ", sequence " +
                               std::to_string(o.index) + "\n";
    // The player keeps a pointer to the watchdog, so the watchdog is made first and, by the order
    // of destruction, goes last.
    Watchdog watchdog(o.budget, header);
    ActionPlayer player(start, &watchdog);
    std::vector<UserAction> played;
    if (auto fault = player.OpenFault())
        return Report(header, {0, fault->kind, fault->message}, played);
    std::ofstream record;
    if (!o.record.empty())
        record.open(o.record, std::ios::trunc);
    ActionGenerator generator(SequenceSeed(o.seed, o.index));
    PlayOutcome outcome;
    for (int k = 0; k < o.length; ++k) {
        UserAction action = generator.Next(player);
        // Written and flushed before the action is played: if the action crashes or hangs the
        // process, the file already ends with it, and the parent can still shrink the sequence.
        if (record.is_open())
            record << ActionText(action) << std::endl;
        std::optional<Fault> fault = player.Play(action);
        // Kept only after Play, because Play fills in the caption of the item a right click took.
        played.push_back(action);
        ++outcome.played;
        if (fault) {
            outcome.fault = fault->kind;
            outcome.message = fault->message;
            break;
        }
    }
    // The agreement check needs a score whose actions all passed. The test for more than 0 stands
    // before the remainder, which would otherwise divide by zero.
    if (outcome.fault.empty() && o.agreeEvery > 0 && o.index % o.agreeEvery == 0)
        if (auto fault = AgreementFault(player, start)) {
            outcome.fault = fault->kind;
            outcome.message = fault->message;
        }
    return Report(header, outcome, played);
}

// --replay: plays the actions of a file.
int RunReplay(const Options& o)
{
    std::string bad;
    const std::vector<UserAction> actions = ParseSequence(ReadWhole(o.replay), &bad);
    // A file with unreadable lines is refused before anything is played, since leaving actions out
    // would replay a different sequence.
    if (!bad.empty()) {
        std::fprintf(stderr, "lines not understood:\n%s", bad.c_str());
        return 64;
    }
    const PlayOutcome outcome = PlaySequence(o.start, actions, o.budget, true);
    // The count includes the action that failed, so the printed sequence ends with it: a fault at
    // the third action gives three. If the start score did not open, the count is 0 and the
    // sequence is empty.
    std::vector<UserAction> played(actions.begin(), actions.begin() + outcome.played);
    return Report("start: " + o.start + "\n", outcome, played);
}

// A child process running `program` (this program when empty), its
// output going to `log`, with `environment` ("NAME=value") added to this
// process's own.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& log, std::string program = "",
            std::vector<std::string> environment = {})
{
    // argv and envp hold bare pointers into program, copy and environment. Those strings must stay
    // alive and unchanged until posix_spawn has returned, and both lists must end with a null
    // pointer.
    std::vector<char*> argv;
    if (program.empty())
        program = fs::read_symlink("/proc/self/exe").string();
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The order matters: standard output goes to the log first, then standard error is made a copy
    // of it. The two share one file position and do not overwrite each other; the other way round,
    // errors would go to the parent's output.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn returns its error number directly. Callers see a failed start as -1.
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// The agreement of the outputs of the score the actions left (score,
// parts, export, bars, transposition; tests/agree): the agreement test run
// on it in a process of its own, beside this program, with the named
// differences of the start score.
std::optional<Fault> AgreementFault(ActionPlayer& player, const std::string& start)
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path agree = self.parent_path() / "agree_tests";
    // Without the agreement program the check is skipped with a note and counts as no fault, so
    // the fuzzer runs without that test being built.
    if (!fs::exists(agree)) {
        std::fprintf(stderr, "no agreement check: %s is not built\n", agree.c_str());
        return std::nullopt;
    }
    // The process id keeps children that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("actions-agree-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path score = folder / "actions.scv";
    const fs::path log = folder / "agree.log";
    if (!player.SaveScore(score.string()))
        return Fault{"agreement", "the score could not be saved for the check"};
    // Drops the 11 characters of "tests/data/", so "tests/data/notation.scv" becomes
    // "data/notation.scv"; "new" and template starts go through unchanged.
    const std::string label = start.rfind("tests/data/", 0) == 0 ? "data/" + start.substr(11) : start;
    const pid_t pid = Spawn({"--gtest_brief=1"}, log, agree.string(),
                            {"SCORVANE_AGREE_SCORE=" + score.string(), "SCORVANE_AGREE_LABEL=" + label});
    if (pid < 0)
        return Fault{"agreement", "the agreement check did not start"};
    // The check of a large score takes seconds; one that has not ended in
    // two minutes is ended and said.
    int status = 0;
    int waited = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs. 1200 rounds of 100 ms make the 120
    // s; after the kill, a second waitpid collects the ended child so that it does not stay as a
    // zombie.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (++waited > 1200) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return Fault{"agreement", "the agreement check did not end in 120 s"};
        }
        usleep(100000);
    }
    std::optional<Fault> fault;
    // Ending by a signal counts as disagreement too, not only an exit code other than 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // What the check said: its failures, without the runner's lines.
        std::string said;
        std::istringstream text(ReadWhole(log));
        for (std::string line; std::getline(text, line);)
            if (line.rfind("[", 0) != 0 && line.find("checked,") == std::string::npos && !line.empty())
                said += "\n  " + line;
        fault = Fault{"agreement", "the outputs of the score disagree:" + said.substr(0, 3000)};
    }
    // The error code overloads keep a failed copy or removal from throwing, so the result of the
    // check is returned either way.
    std::error_code ec;
    if (const char* keep = std::getenv("SCORVANE_AGREE_KEEP"); keep && *keep)
        fs::copy_file(score, keep, fs::copy_options::overwrite_existing, ec);
    fs::remove_all(folder, ec);
    return fault;
}

// What a child's end says: "" clean, else the kind of fault.
std::string KindOf(int status, const fs::path& log, std::string* message = nullptr, int* played = nullptr)
{
    const std::string text = ReadWhole(log);
    if (played) {
        // Searches from the end, as Report prints this line last. The 7 skips "clean: ", so
        // "clean: 150 actions" gives 150. A log without the line gives 0.
        const auto clean = text.rfind("clean: ");
        *played = clean != std::string::npos ? std::atoi(text.c_str() + clean + 7) : 0;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    const auto at = text.find("FAULT ");
    // A reported fault goes before the way the process ended. For "FAULT undo-step: text", the 6
    // skips "FAULT ", the kind runs up to the colon, and the message begins 2 after it, past the
    // colon and the space.
    if (at != std::string::npos) {
        const auto colon = text.find(':', at);
        const auto end = text.find("\nsequence:", at);
        if (message)
            *message = text.substr(colon + 2, end == std::string::npos ? std::string::npos : end - colon - 2);
        return text.substr(at + 6, colon - at - 6);
    }
    // No fault was reported, so the end of the log, up to 3000 characters, serves as the message.
    // The signal's name is part of the kind, which makes two crashes by different signals two
    // kinds.
    if (WIFSIGNALED(status)) {
        if (message)
            *message = text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
        return std::string("crash (") + strsignal(WTERMSIG(status)) + ")";
    }
    if (message)
        *message = text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
    // A replay that refused its file comes out as "exit 64", a child that could not be started as
    // "exit 127".
    return "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Runs the children, `jobs` at once; each is given its index and says
// what to run and where its log goes. Returns each one's wait status.
std::vector<int> RunChildren(int count, int jobs, const std::function<std::vector<std::string>(int)>& args,
                             const std::function<fs::path(int)>& log)
{
    std::vector<int> status(std::size_t(count), 0);
    // Children end in any order; the map leads from process id back to index, so results stand in
    // the order of the indexes.
    std::map<pid_t, int> running;
    int next = 0;
    while (next < count || !running.empty()) {
        while (next < count && int(running.size()) < jobs) {
            const pid_t pid = Spawn(args(next), log(next));
            if (pid < 0) {
                // The wait status of a process that exited with 127, so a failed start passes
                // through KindOf like any other end.
                status[std::size_t(next)] = 127 << 8;
                ++next;
                continue;
            }
            running[pid] = next++;
        }
        if (running.empty())
            break;
        int st = 0;
        // Waits for any child of this process, hence the lookup below before the status is used.
        // Nothing else here may have a child running meanwhile, as its end would be collected and
        // lost.
        const pid_t done = waitpid(-1, &st, 0);
        if (done < 0)
            break;
        auto it = running.find(done);
        if (it != running.end()) {
            status[std::size_t(it->second)] = st;
            running.erase(it);
        }
    }
    return status;
}

// Shrinks a sequence that fails with `kind` on the start score, each
// candidate replayed in a child of its own, and prints the shortest.
void ShrinkAndPrint(const Options& o, const fs::path& folder, const std::vector<UserAction>& sequence,
                    const std::string& start, const std::string& kind, const std::string& name)
{
    // A hang costs its budget each time it is met: candidates that hang
    // are given less.
    const double shrinkBudget = kind == "hang" ? std::min(o.budget, 8.0) : o.budget;
    int tried = 0;
    // Answers for a whole batch, one result per candidate in the same order, which lets
    // ShrinkSequence profit from several jobs. The candidate files are reused by the next batch.
    auto fails = [&](const std::vector<std::vector<UserAction>>& candidates) {
        auto cand = [&](int c) { return folder / ("candidate-" + std::to_string(c) + ".txt"); };
        auto candLog = [&](int c) { return folder / ("candidate-" + std::to_string(c) + ".log"); };
        // Each stream is a temporary, closed at the end of its statement, so the files are
        // complete before a child reads them.
        for (std::size_t c = 0; c < candidates.size(); ++c)
            std::ofstream(cand(int(c)), std::ios::trunc) << SequenceText(candidates[c]);
        const std::vector<int> st = RunChildren(
            int(candidates.size()), o.jobs,
            [&](int c) {
                return std::vector<std::string>{"--replay", cand(c).string(), "--start", start, "--budget",
                                                std::to_string(shrinkBudget)};
            },
            candLog);
        tried += int(candidates.size());
        std::vector<bool> result;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            std::string message;
            // A candidate that fails in another way counts as not failing; otherwise shrinking
            // could wander off to a different fault.
            result.push_back(KindOf(st[c], candLog(int(c)), &message) == kind
                             && message.find(o.saying) != std::string::npos);
        }
        return result;
    };
    const std::vector<UserAction> shrunk = ShrinkSequence(sequence, fails);
    const fs::path kept = folder / (name + ".txt");
    std::ofstream(kept, std::ios::trunc) << SequenceText(shrunk);
    std::printf("shrunk from %zu to %zu actions (%d replays); on start score %s:\n%s", sequence.size(), shrunk.size(),
                tried, start.c_str(), SequenceText(shrunk).c_str());
    std::printf("replay: tests/action_tests --replay %s --start '%s'\n", kept.c_str(), start.c_str());
    std::fflush(stdout);
}

// --shrink FILE --start NAME [--kind KIND]: the sequence of the file shrunk
// to the shortest that fails as it does (or with that kind of fault).
int RunShrink(const Options& o)
{
    const fs::path folder = fs::temp_directory_path() / ("actions-shrink-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::vector<UserAction> sequence = ParseSequence(ReadWhole(o.replay));
    std::string kind = o.kind;
    // Without --kind, the whole sequence is replayed once to learn how it fails. A kind given by
    // the user is taken as it is, without that replay.
    if (kind.empty()) {
        const std::vector<int> st = RunChildren(
            1, 1,
            [&](int) {
                return std::vector<std::string>{"--replay", o.replay, "--start", o.start, "--budget", std::to_string(o.budget)};
            },
            [&](int) { return folder / "whole.log"; });
        kind = KindOf(st[0], folder / "whole.log");
        if (kind.empty()) {
            std::printf("the sequence plays clean: nothing to shrink\n");
            return 1;
        }
    }
    std::printf("shrinking %zu actions that fail with %s%s%s\n", sequence.size(), kind.c_str(),
                o.saying.empty() ? "" : ", saying ", o.saying.c_str());
    std::fflush(stdout);
    ShrinkAndPrint(o, folder, sequence, o.start, kind, "shrunk");
    return 0;
}

// Plays the sequences in child processes, gathers their faults and returns 0 only if there were
// none. A fault stops the run after its batch unless --keep-going is given.
int RunFuzz(const Options& o)
{
    const fs::path folder = fs::temp_directory_path() / ("actions-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const auto began = std::chrono::steady_clock::now();
    const std::string budget = std::to_string(o.budget);
    std::printf("action fuzz: seed %llu, %d sequences of %d actions, %d at once, %zu start scores\n",
                static_cast<unsigned long long>(o.seed), o.sequences, o.length, o.jobs, StartScores().size());
    std::fflush(stdout);

    long actions = 0;
    int faults = 0;
    std::map<std::string, int> byKind;
    std::set<std::string> shrunkKinds;
    // Sequences in batches, so that the run stops soon after a fault.
    for (int first = 0; first < o.sequences; first += o.jobs) {
        // The last batch may be smaller: 10 sequences with 4 jobs run as 4, 4 and 2.
        const int count = std::min(o.jobs, o.sequences - first);
        auto seqFile = [&](int k) { return folder / ("sequence-" + std::to_string(first + k) + ".txt"); };
        auto logFile = [&](int k) { return folder / ("sequence-" + std::to_string(first + k) + ".log"); };
        const std::vector<int> status = RunChildren(
            count, o.jobs,
            [&](int k) {
                return std::vector<std::string>{"--play", "--seed", std::to_string(o.seed), "--index", std::to_string(first + k),
                                                "--length", std::to_string(o.length), "--budget", budget, "--record",
                                                seqFile(k).string(), "--agree-every", std::to_string(o.agreeEvery)};
            },
            logFile);
        bool stop = false;
        for (int k = 0; k < count; ++k) {
            std::string message;
            int played = 0;
            const std::string kind = KindOf(status[std::size_t(k)], logFile(k), &message, &played);
            // Taken from the record file and not from the log, because a child that crashed never
            // came to print its sequence.
            std::vector<UserAction> sequence = ParseSequence(ReadWhole(seqFile(k)));
            if (kind.empty()) {
                actions += played;
                continue;
            }
            // The log gives a count only for a clean end, so here the recorded actions are
            // counted, the one being played at the fault among them.
            actions += long(sequence.size());
            ++faults;
            ++byKind[kind];
            const int index = first + k;
            const std::string start = StartOf(index);
            std::printf("\nFAULT %s in sequence %d (seed %llu, start %s) after %zu actions:\n%s\n", kind.c_str(), index,
                        static_cast<unsigned long long>(o.seed), start.c_str(), sequence.size(), message.c_str());
            std::fflush(stdout);
            // The first fault of each kind is shrunk; the others are counted.
            if (o.shrink && shrunkKinds.insert(kind).second)
                ShrinkAndPrint(o, folder, sequence, start, kind, "shrunk-" + std::to_string(index));
            std::fflush(stdout);
            // Only marks the stop: the rest of the batch has already been played, and its faults
            // are still reported.
            if (!o.keepGoing)
                stop = true;
        }
        if (stop)
            break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("\naction fuzz: %ld actions in %d sequences, %.0f s, %d faults", actions, o.sequences, seconds, faults);
    for (const auto& [kind, count] : byKind)
        std::printf(", %s %d", kind.c_str(), count);
    std::printf("\n");
    // The folder stays after a fault, since the printed replay command names a file in it.
    if (faults == 0) {
        std::error_code ec;
        fs::remove_all(folder, ec);
    } else {
        std::printf("sequences and logs kept in %s\n", folder.c_str());
    }
    return faults == 0 ? 0 : 1;
}

} // namespace

// Plays up to the first fault and counts the failing action as played. The actions are a copy of
// the caller's, because Play may write a caption into them.
PlayOutcome PlaySequence(const std::string& start, std::vector<UserAction> actions, double budget, bool agreement)
{
    Watchdog watchdog(budget, "start: " + start + "\n");
    ActionPlayer player(start, &watchdog);
    PlayOutcome outcome;
    if (auto fault = player.OpenFault())
        return {0, fault->kind, fault->message};
    for (UserAction& action : actions) {
        std::optional<Fault> fault = player.Play(action);
        ++outcome.played;
        if (fault) {
            outcome.fault = fault->kind;
            outcome.message = fault->message;
            break;
        }
    }
    if (outcome.fault.empty() && agreement)
        if (auto fault = AgreementFault(player, start)) {
            outcome.fault = fault->kind;
            outcome.message = fault->message;
        }
    return outcome;
}

// Delta debugging: cuts the sequence into n pieces and tries each piece alone, then the sequence
// without each piece. Given a sequence that fails, current always fails, as it is replaced only by
// a candidate that did. When no candidate fails, the pieces are made smaller, until dropping any
// single action makes the fault go away. This holds as far as replays give the same result each
// time. Sequences of one action or none come back unchanged.
std::vector<UserAction> ShrinkSequence(const std::vector<UserAction>& actions,
                                       const std::function<std::vector<bool>(const std::vector<std::vector<UserAction>>&)>& fails)
{
    std::vector<UserAction> current = actions;
    std::size_t n = 2;
    while (current.size() >= 2) {
        // Keeps n no larger than the sequence, so that no piece is empty.
        n = std::min(n, current.size());
        std::vector<std::vector<UserAction>> subsets, complements;
        for (std::size_t c = 0; c < n; ++c) {
            // Spreads the remainder over the pieces: 10 actions in 4 pieces are cut at 0, 2, 5, 7
            // and 10.
            const std::size_t from = current.size() * c / n, to = current.size() * (c + 1) / n;
            subsets.emplace_back(current.begin() + long(from), current.begin() + long(to));
            std::vector<UserAction> rest(current.begin(), current.begin() + long(from));
            rest.insert(rest.end(), current.begin() + long(to), current.end());
            complements.push_back(std::move(rest));
        }
        // With two halves each is the other's complement.
        std::vector<std::vector<UserAction>> batch = subsets;
        // The answers for the complements follow those for the pieces, so piece c is failed[c] and
        // its complement failed[n + c]. With n of 2 that second half does not exist, hence the
        // same test in the loop below.
        if (n > 2)
            batch.insert(batch.end(), complements.begin(), complements.end());
        const std::vector<bool> failed = fails(batch);
        bool reduced = false;
        for (std::size_t c = 0; c < n && !reduced; ++c)
            if (failed[c]) {
                current = subsets[c];
                // A single piece was enough, so the search begins again with halves of it.
                n = 2;
                reduced = true;
            }
        for (std::size_t c = 0; c < n && n > 2 && !reduced; ++c)
            if (failed[n + c]) {
                current = complements[c];
                // One piece fewer remains, so n - 1 keeps the piece size: 8 actions in 4 pairs
                // become 6 actions in 3 pairs.
                n = std::max<std::size_t>(n - 1, 2);
                reduced = true;
            }
        if (reduced)
            continue;
        // The pieces were single actions already and none could be left out, so there is nothing
        // finer to try.
        if (n >= current.size())
            break;
        n = std::min(n * 2, current.size());
    }
    return current;
}

// Looks at every argument, not just the first, and wants an exact match. The modes are the same
// five that ReadOptions knows; a new one must be added in both places.
bool IsFuzzCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char* mode : {"--fuzz", "--play", "--replay", "--shrink", "--starts"})
            if (std::strcmp(argv[i], mode) == 0)
                return true;
    return false;
}

// The returned value has to become the exit code of the process, as KindOf in the parent reads it.
// Playing and replaying give FaultExitCode on a fault, a fuzz run gives 1. Options without a mode
// lead to a fuzz run.
int RunFuzzCommand(int argc, char** argv)
{
    const Options o = ReadOptions(argc, argv);
    if (o.mode == "--starts") {
        for (const std::string& start : StartScores())
            std::printf("%s\n", start.c_str());
        return 0;
    }
    if (o.mode == "--play")
        return RunPlay(o);
    if (o.mode == "--replay")
        return RunReplay(o);
    if (o.mode == "--shrink")
        return RunShrink(o);
    return RunFuzz(o);
}
