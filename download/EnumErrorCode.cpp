/*
 * Maps each download result code to a short phrase for a person; the fetch tool's result line
 * shows this phrase after the number, as FetchToolTest checks.
 */
#include "download/EnumErrorCode.h"

namespace download {

const char* ResultText(int result) {
  switch (result) {
    case kDownloadSuccess: return "downloaded";
    case kNoRemoteLength: return "the server did not tell the file's size";
    case kLocalFileNotOpened: return "the local file could not be opened";
    case kNoWorkerThread: return "no download thread could be started";
    case kNetworkDown: return "the network is down";
    case kNoProgress: return "no new data arrived for too long";
    case kCdnFailureLimit: return "too many failed requests to the CDN";
    case kShorterThanRemote: return "the download ended shorter than the file";
    case kTooManyRedirects: return "the server redirected too often";
    case kLocalFileMissingOrSmall: return "the downloaded file is missing or smaller than 1 MiB";
    case kDiskWriteFailed: return "writing the file failed";
    case kNoRoomForFile: return "not enough free space for the file";
    // Any other value, including the unused numbers 2 to 5 and 14, gives this text.
    default: return "unknown result";
  }
}

}  // namespace download
