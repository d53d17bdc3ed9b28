// Files the installer writes and reads while it may run with raised rights, in folders that
// other users may share (the temporary folder) or own (a downloads folder beside the program).
// A name there can be a link or a hard link planted by someone else, aimed at a file of ours
// or of the system: writing through it would overwrite that target, and reading through it
// would take orders from its owner. These calls judge the file they actually opened.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

enum class PrivateOpen {
  Replace,    // made when missing, else emptied once it passed the checks
  Append,     // made when missing, written at its end
  CreateNew,  // must not exist yet
};

// Opens `path` for writing as a file of this user alone: a link at its last component is never
// followed, an existing file must be a regular file owned by us with no second hard link, a new
// one is made 0600 and an existing one narrowed to 0600. The descriptor (close-on-exec), or -1
// with errno set (ELOOP a link, EPERM another owner, EMLINK a second link, EEXIST for
// CreateNew, EINVAL not a regular file).
int OpenPrivateFile(const std::string& path, PrivateOpen how);
// OpenPrivateFile as a stdio stream ("w" or "a"); nullptr with errno on failure.
std::FILE* OpenPrivateStream(const std::string& path, PrivateOpen how);
bool WritePrivateFile(const std::string& path, const std::string& content);   // Replace
bool AppendPrivateFile(const std::string& path, const std::string& content);  // Append

// For a file that a library or another program opens again by its name (the program log, the
// registry store, the setup package's log): makes or checks it as OpenPrivateFile does, and
// accepts it only in a folder where no other user can swap the name afterwards (a folder of
// ours or root's that others cannot write, or a sticky one). False otherwise.
bool PreparePrivateFile(const std::string& path);

// Files whose content steers the installer (the settings file, the analytics library's
// "proxy.txt" and "test") count only when nobody but us or root could have written them.
enum class FileTrust {
  Trusted,
  Missing,
  ForeignOwner,      // owned by another user than us or root
  WritableByOthers,  // its group or everyone may write it
  NotAFile,          // a folder, a device, a pipe
};
const char* FileTrustText(FileTrust trust);

// Judges the file behind `path` (links followed, the opened file judged) and, when it is
// trusted and `text` is given, reads it (at most 1 MiB). Missing files read as empty.
FileTrust ReadTrustedFile(const std::string& path, std::string* text);

}  // namespace platform
