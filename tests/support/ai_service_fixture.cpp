/*
 * Builds a signed-in loopback environment for a test and takes it down again, with each fake
 * created after the ones it is handed.
 */
#include "ai_service_fixture.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/storage_service.h"
#include "test_env.h"

bool AiServiceFixture::startAiService(const Clock &clock)
{
    service = std::make_unique<TestService>();
    if (!service->start())
        return false;
    devices = std::make_unique<FakeDeviceApi>(*service);
    practice = std::make_unique<FakePracticeApi>(*service, *devices);
    lessons = std::make_unique<FakeLessonApi>(*service, *devices);
    ai = std::make_unique<FakeAiApi>(*service, *devices, clock, lessons.get(), practice.get());
    // The base address is read only after start() has succeeded.
    RequestClient::instance().setBaseAddressForTesting(service->baseUrl());
    storage = TestEnv::putFreshStorage();
    // What addSession returns is stored as the user token, and awaited so that it is there before
    // the test goes on.
    TestEnv::await(storage->setString(FramePrefs::userToken,
                                      devices->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0)));
    return true;
}

void AiServiceFixture::stopAiService()
{
    ServiceLocator::instance().clear();
    // ai was given raw pointers to lessons and practice, so it goes before them.
    ai.reset();
    lessons.reset();
    practice.reset();
    devices.reset();
    service.reset();
}
