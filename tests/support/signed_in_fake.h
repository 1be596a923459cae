#pragma once

#include "test_service.h"

#include <functional>

class FakeDeviceApi;

// A side of the loopback service whose paths answer a signed-in device only.
class SignedInFake {
protected:
    using Reply = TestService::Reply;
    using Request = TestService::Request;

    SignedInFake(TestService &service, const FakeDeviceApi &devices);

    void install(const QString &path, const QString &method, std::function<Reply(const Request &)> handler);

    TestService &m_service;
    const FakeDeviceApi &m_devices;
};
