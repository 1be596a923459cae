#pragma once

#include "fake_ai_api.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_practice_api.h"
#include "test_service.h"

#include <memory>

class Clock;
class StorageService;

// The loopback service with the assistant's side and the sides it reads, the shared client
// pointed at it and a signed-in session. A test class inherits it, starts it in init() and
// stops it in cleanup().
class AiServiceFixture {
protected:
    // False when the loopback service cannot listen.
    bool startAiService(const Clock &clock);
    // Clears the service locator, then ends the fakes before the service they answer on.
    void stopAiService();

    std::unique_ptr<TestService> service;
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakePracticeApi> practice;
    std::unique_ptr<FakeLessonApi> lessons;
    std::unique_ptr<FakeAiApi> ai;
    std::shared_ptr<StorageService> storage;
};
