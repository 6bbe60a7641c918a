// `feedback.*`: whether the feedback form is offered, and sending it. The form's text is put together by the page;
// the engine only carries it to the form-submission service, so the page's policy needs no outside origin.
#include "engine/bridge/RegisterMethods.hpp"

#include "engine/app/AccountServices.hpp"

namespace varlune::bridge {

void registerFeedbackMethods(MethodTable& table, app::AppServices& services) {
  account::FeedbackForm& form = services.account().feedback;

  table.addSync("feedback.status", [&form](const Json&) -> Result<Json> {
    return Json{{"configured", form.settings().configured()}, {"spamProtection", !form.settings().spamKey.empty()}};
  });

  // Answers {"success": true} or {"success": false, "error": reason} once the service has answered.
  table.add("feedback.submit", [&form](const Json& params, const Responder& responder) {
    nlohmann::ordered_json body = params["body"];
    form.submit(std::move(body),
                [responder](nlohmann::ordered_json outcome) { responder.resolve(std::move(outcome)); });
  });
}

}  // namespace varlune::bridge
