/*
 * Turns a failed call's exception into what the user sees: an authentication failure goes to
 * PageRequest's handling, anything else becomes an error toast with the server's message or the
 * caller's fallback text.
 */
#include "ui/recruit/recruit_action_failure.h"

#include "core/http/api_exception.h"
#include "core/http/page_request.h"
#include "ui/recruit/recruit_toast.h"

QString RecruitActionFailure::text(std::exception_ptr failure, const QString &otherwise)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiException &exception) {
        // A message of nothing but spaces counts as missing and gives the fallback.
        if (exception.msg() && !exception.msg()->trimmed().isEmpty())
            return *exception.msg();
    } catch (...) {
    }
    return otherwise;
}

bool RecruitActionFailure::offerSignIn(std::exception_ptr failure)
{
    if (!failure)
        return false;
    const std::shared_ptr<ApiException> error = ApiException::from(failure);
    if (!error->isAuthenticationFailure())
        return false;
    PageRequest::handleException(*error);
    return true;
}

void RecruitActionFailure::report(std::exception_ptr failure, const QString &otherwise)
{
    if (!offerSignIn(failure))
        RecruitToast::error(text(failure, otherwise));
}
