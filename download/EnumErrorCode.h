// Results of a download session and of the steps that build it. Values are fixed: the
// install flow turns them into flow error codes and the task-info file outlives releases.
#pragma once

enum EnumErrorCode {
  kDownloadSuccess = 1,
  kNoRemoteLength = 6,        // the remote length could not be obtained in 5 probes
  kLocalFileNotOpened = 7,
  kNoWorkerThread = 8,        // not a single worker thread could be started
  kNetworkDown = 9,
  kNoProgress = 10,           // no new byte arrived for 60 seconds
  kCdnFailureLimit = 11,      // too many failed segment attempts on a CDN URL
  kShorterThanRemote = 12,    // the download ended with fewer bytes than the remote length
  kTooManyRedirects = 13,     // the length probe ran into too many redirects
  kLocalFileMissingOrSmall = 15,
  kDiskWriteFailed = 16,      // a write into the local file failed (no space, an I/O error)
  kNoRoomForFile = 17,        // the remote file is larger than the free space where it goes
};

namespace download {
// What a result means, in a few words for a person.
const char* ResultText(int result);
}  // namespace download
