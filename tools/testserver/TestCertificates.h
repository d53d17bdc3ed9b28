// A throw-away certificate authority and a server certificate for "localhost" and
// 127.0.0.1 that it signed, made fresh for each HTTPS test server. Clients trust the CA
// through a CA-bundle setting, so certificate and host-name checks stay on in every test.
#pragma once

#include <string>

namespace testserver {

struct TestCertificates {
  std::string caCertPath;      // PEM: what a client adds as its CA bundle
  std::string serverCertPath;  // PEM
  std::string serverKeyPath;   // PEM, unencrypted
};

// Writes ca.pem, server.pem and server-key.pem into `folder`. False when OpenSSL fails.
bool MakeTestCertificates(const std::string& folder, TestCertificates* out);

}  // namespace testserver
