/*
 * Registers a fake's handlers on the service, each one first wrapped by signedIn() of the device
 * fake.
 */
#include "signed_in_fake.h"

#include "fake_device_api.h"

SignedInFake::SignedInFake(TestService &service, const FakeDeviceApi &devices)
    : m_service(service)
    , m_devices(devices)
{
}

void SignedInFake::install(const QString &path, const QString &method,
                           std::function<Reply(const Request &)> handler)
{
    m_service.on(path, m_devices.signedIn(std::move(handler)), method);
}
