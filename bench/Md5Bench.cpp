// brindle-md5: the digest checkMD5 computes, for the benchmark against md5sum.
#include <cstdio>

#include "download/CDownLoadImpl.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brindle-md5 FILE\n");
    return 2;
  }
  std::printf("%s  %s\n", CDownLoadImpl::fileMd5(argv[1]).c_str(), argv[1]);
  return 0;
}
