# Release updater: the feed parser, the client and the service against
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
# loopback HTTPS servers (certificate in tests/data/tls), and a Qt without TLS.
nuobobo_add_gtest(app_updater_test
  SOURCES release_feed_test.cpp update_client_test.cpp update_service_test.cpp
          installer_test.cpp loopback_https_server.cpp loopback_https_server.h
  LIBS nuobobo_app Qt6::Network Qt6::Test
  QT_APP GUI)
nuobobo_add_gtest(app_updater_no_tls_test
  SOURCES update_no_tls_test.cpp
  LIBS nuobobo_app Qt6::Network)
