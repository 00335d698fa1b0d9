#pragma once

#include <string>
#include <vector>

// Checks of the files named on kelpmill-cli's command line, made before
// anything is read or written. Each answer is "PATH: what is wrong" for the
// command to report, or empty when the file may be used.
namespace cli {

// An input must be a regular file (or a link to one), so reading never
// waits on a pipe or a device, of at most 2 GB, which the program's file
// streams can count.
std::string InputRefusal(const std::string& path);

// A folder outputs are put into must exist and be a folder.
std::string FolderRefusal(const std::string& path);

// Makes the folder outputs are put into where it is missing, with the
// folders above it that are missing too; then as FolderRefusal.
std::string MakeFolder(const std::string& path);

// An output may be new; what exists there must be a regular file that may
// be written (a link to one stands for the file it leads to, which is
// replaced) and none of the inputs, however the paths are spelled.
std::string OutputRefusal(const std::string& path, const std::vector<std::string>& inputs);

// The path as the system compares names: with Windows, letters of either
// case are the same.
std::string NameKey(const std::string& path);

// What tells the file at the path from others: the file itself when it is
// there (reached through links), else its name as NameKey gives it.
std::string FileKey(const std::string& path);

// True when the two paths name one file, however they are spelled: the same
// file when both are there, the same name in the same folder when neither is.
bool SameFile(const std::string& path, const std::string& other);

}  // namespace cli
