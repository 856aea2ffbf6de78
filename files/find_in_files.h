#pragma once

// Finding the score files on disk that hold a text: the walk behind "Find
// Text in Files". Every file whose name ends in ".scv" (in any letter case)
// in a folder and all its subfolders is asked whether one of its text
// objects holds the text (FileContainsText); the window shows the progress
// and keeps the list of hits through a listener.
//
// The walk follows symbolic links but enters each folder once (it knows a
// folder by its device and inode, so a link back up the tree is no loop),
// stays out of the kernel's own file systems (/proc, /sys, /dev) and passes
// over folders whose names begin with a full stop. Only regular files are
// opened: a pipe or a device named like a score would never answer.

#include <cstdint>
#include <set>
#include <string>
#include <utility>

class FindInFilesListener {
public:
    virtual ~FindInFilesListener() = default;
    // The folder (its path ends in "/") or the file now being looked at;
    // "" once a folder's tree is done.
    virtual void Examining(const std::string& /*path*/) {}
    // A score file that holds the text, with its full path.
    virtual void Found(const std::string& path) = 0;
    // Asked after each file, once pending window events have run.
    virtual bool StopRequested() = 0;
};

enum class FolderSearchEnd {
    Complete,
    Stopped,   // the listener asked to stop
    Closing,   // the program is shutting down
};

// A name ending in ".scv" in any letter case.
bool IsScoreFileName(const std::string& name);

class FindInFiles {
public:
    // Without caseSensitive the text is compared in lower case (A to Z
    // only), as FileContainsText expects it.
    FindInFiles(const std::string& text, bool caseSensitive, FindInFilesListener& listener);

    // Searches the folder's score files, then each subfolder depth first,
    // as long as every one completes. Pending window events run after every
    // file. A folder met before in this search, also through another
    // starting folder, is not searched again.
    FolderSearchEnd SearchFolder(const std::string& folder);

private:
    using FolderId = std::pair<std::uint64_t, std::uint64_t>;   // device, inode
    FolderSearchEnd Search(const std::string& folder, std::uint64_t parentDevice, bool top);

    std::string text_;
    bool caseSensitive_;
    FindInFilesListener& listener_;
    std::set<FolderId> visited_;
};
