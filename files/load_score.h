#pragma once

// Loading a score file of either format into the score: the kind test, the
// text reader or the older-format reader, the conversion of older versions,
// what the file's flags ask for (template, importer finishing), the repairs
// of the load, and a score left packed, refreshed, unmodified and with a
// fresh undo ring. The score window has made the page-level stave before
// the call; it names, paginates and numbers the staves afterwards.

#include "files/repair.h"
#include "model/score.h"

#include <string>
#include <vector>

struct FrameSettings;

struct LoadScoreOptions {
    // The caller is loading a template.
    bool isTemplate = false;
    // The file is the output that an importer wrote in this run, and the
    // importer asks for it to go once it is loaded. Only then is a file
    // deleted, and only when its header marks it as an importer's file: a
    // file the user chose is never deleted.
    bool deleteImporterFile = false;
};

struct LoadScoreResult {
    bool ok = false;
    // The screen that saved the file over the current screen, in pixels per
    // inch; 1 when equal, for older-format templates and without one.
    double scaleFactor = 1;
    int fontCount = 0;
    bool isTemplate = false;
    int fileKind = 0;          // ScoreFileKind
    int fileVersion = 0;
    bool olderFormat = false;  // read by the older-format reader
    bool converted = false;    // a version 300 to 499 file brought up to date
    bool importerFile = false; // the older-format header's preprocess flag
    bool damaged = false;      // part of the file could not be read, and the user was told
    bool fileDeleted = false;
    // A template's page image could not be made; the program cannot go on.
    bool pageImageFailed = false;
    std::string fileName;      // the name read, after a missing extension was resolved
    // What the load did not keep of each stave's objects as the file wrote
    // them, and told (LoadLossesText and the reader's own messages); a
    // stave of a text file is listed whenever the file gives it objects.
    std::vector<StaveLoadLosses> losses;
};

// A template takes the default page and stave size of the frame's settings.
LoadScoreResult LoadScoreFile(Score& score, const EditSession& session, const FrameSettings& settings,
                              const std::string& fileName, const LoadScoreOptions& options = {});

// The settings that every load starts from: the texts of the file header
// emptied, the file version 0 and the text format set.
void ResetLoadSettings(TScoreSettings& settings);

// The score's bagpipe-music switch (1 on): on, every stave plays a
// semitone up in the bagpipe style; off, the style goes (the transposition
// stays). The reader applies the file's switch; the options apply the
// user's.
void ApplyBagpipeSwitch(Score& score, int bagpipeSwitch);

// Version 600 files placed repeat-end bar lines 5 pixels too far left;
// other versions change nothing.
void ShiftVersion600Barlines(Score& score, int fileVersion);

