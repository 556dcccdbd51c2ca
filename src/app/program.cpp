#include "app/program.h"

#include "core/user_locale.h"

namespace dimwell {

int RunProgram(const platform::Platform& platform,
               const std::function<void(TController&)>& attachViews) {
  SetUserLocale(&platform.locale);
  TApplication application(platform.loop);
  application.SetTitle(kApplicationTitle);
  application.SetDefaultFontName(kDefaultFontName);

  AppState state;
  state.RunState = kRunStarting;
  {
    TController controller(platform, state, application);
    if (attachViews) attachViews(controller);
    controller.Startup();
    application.Run();
  }
  SetUserLocale(nullptr);
  return 0;
}

}  // namespace dimwell
