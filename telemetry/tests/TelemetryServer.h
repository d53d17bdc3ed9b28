// A test server playing every service telemetry talks to, with the settings file pointing
// the installer at it. One per test; the destructor stops the server and removes the file.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/Sandbox.h"
#include "tools/testserver/CollectorRoles.h"
#include "tools/testserver/TestServer.h"

namespace telemetry::testing {

class TelemetryServer {
 public:
  // With a journal the collector and ga4 roles also keep what they receive in it.
  explicit TelemetryServer(const std::string& extraSettings = "",
                           std::shared_ptr<testserver::FunnelJournal> journal = nullptr)
      : collector(server.AddRole(std::make_unique<testserver::CollectorRole>())),
        ga4(server.AddRole(std::make_unique<testserver::Ga4Role>())),
        alert(server.AddRole(std::make_unique<testserver::AlertServiceRole>())),
        upload(server.AddRole(std::make_unique<testserver::LogUploadRole>())) {
    collector.SetJournal(journal);
    ga4.SetJournal(journal);
    started = server.Start();
    const std::string base = server.BaseUrl();
    testsupport::WriteSettingsFile("[Telemetry]\nCollectorUrl=" + base + "\nTestCollectorUrl=" + base +
                                   "\nGa4Url=" + base + "\nAlertServiceUrl=" + base + "\nLogUploadUrl=" + base +
                                   "\nGa4MeasurementId=G-TEST123456\n" + extraSettings);
  }
  ~TelemetryServer() { testsupport::RemoveSettingsFile(); }

  size_t Count(const std::string& path) const { return server.RequestsTo(path).size(); }

  testserver::TestServer server;
  testserver::CollectorRole& collector;
  testserver::Ga4Role& ga4;
  testserver::AlertServiceRole& alert;
  testserver::LogUploadRole& upload;
  bool started = false;
};

}  // namespace telemetry::testing
