// Package signatures on Linux: the trailer, then the CMS SignedData checked with OpenSSL 3.
// Order of the checks follows the Windows trust API, so the first failure names the same code:
// structure, content digest and signature, chain to an anchor, then the signer's usage.
#include "platform/PackageSignature.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/CmsSignature.h"

namespace platform {

// Reads the trailer from the last kSignatureTrailerSize bytes through `read`, then the DER
// signature that starts at trailer.contentSize, and passes both with the content length to
// VerifyCmsSignature. Every failure before that step returns TRUST_E_NOSIGNATURE as the first
// code, with a second code that tells a short file, a read error and a malformed trailer apart.
SignatureVerdict VerifyPackageSignature(const PackageReader& read, uint64_t size, const TrustAnchors& anchors) {
  if (size < kSignatureTrailerSize) {
    return MakeVerdict(TRUST_E_NOSIGNATURE, TRUST_E_NOSIGNATURE, "file shorter than a signature trailer");
  }
  std::string tail(kSignatureTrailerSize, '\0');
  if (!read(size - kSignatureTrailerSize, tail.data(), tail.size())) {
    return MakeVerdict(TRUST_E_NOSIGNATURE, ERROR_READ_FAULT, "cannot read the signature trailer");
  }
  SignatureTrailer trailer;
  switch (ParseSignatureTrailer(tail, size, &trailer)) {
    case TrailerStatus::NoTrailer:
      return MakeVerdict(TRUST_E_NOSIGNATURE, TRUST_E_NOSIGNATURE, "no signature trailer");
    case TrailerStatus::Malformed:
      return MakeVerdict(TRUST_E_NOSIGNATURE, CRYPT_E_BAD_MSG, "signature descriptor not accepted");
    case TrailerStatus::Ok:
      break;
  }
  // The signature sits right after the signed content, so the content covered is bytes 0 to
  // contentSize of the file.
  std::string der(trailer.signatureSize, '\0');
  if (!read(trailer.contentSize, der.data(), der.size())) {
    return MakeVerdict(TRUST_E_NOSIGNATURE, ERROR_READ_FAULT, "cannot read the signature");
  }
  return VerifyCmsSignature(der, read, trailer.contentSize, anchors);
}

// Opens the path, refuses anything but a regular file, and runs the reader-based overload with the
// size from fstat.
SignatureVerdict VerifyPackageSignature(const std::string& path, const TrustAnchors& anchors) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // The errno is mapped to a Windows error: ENOENT gives ERROR_FILE_NOT_FOUND, EACCES gives
    // ERROR_ACCESS_DENIED, and anything else gives ERROR_READ_FAULT.
    uint32_t error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT;
    return MakeVerdict(TRUST_E_NOSIGNATURE, error, "cannot open " + path);
  }
  // Closes fd on every return below, and only after the verify call has finished with `read`.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return MakeVerdict(TRUST_E_NOSIGNATURE, ERROR_READ_FAULT, "not a regular file: " + path);
  }
  // pread leaves no shared file position. EINTR is retried, and a zero return (end of file) counts
  // as failure, so a range past the end is refused and never half-filled.
  PackageReader read = [fd](uint64_t offset, void* buffer, size_t length) {
    auto* out = static_cast<char*>(buffer);
    while (length > 0) {
      ssize_t n = ::pread(fd, out, length, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      out += n;
      offset += static_cast<uint64_t>(n);
      length -= static_cast<size_t>(n);
    }
    return true;
  };
  return VerifyPackageSignature(read, static_cast<uint64_t>(st.st_size), anchors);
}

}  // namespace platform
