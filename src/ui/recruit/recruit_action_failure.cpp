#include "ui/recruit/recruit_action_failure.h"

#include "core/http/api_exception.h"

QString RecruitActionFailure::text(std::exception_ptr failure, const QString &otherwise)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiException &exception) {
        if (exception.msg() && !exception.msg()->trimmed().isEmpty())
            return *exception.msg();
    } catch (...) {
    }
    return otherwise;
}
