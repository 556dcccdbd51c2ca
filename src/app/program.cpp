/*
 * Carries one run of the program from set-up to exit code, building the shared objects first so
 * that they outlive the controller using them.
 */
#include "app/program.h"

namespace dimwell {

int RunProgram(const platform::Platform& platform, ScreenDetector& detector,
               SettingsStore& settingsStore,
               const std::function<void(AppController&)>& attachViews) {
  Application application(platform.loop);
  application.SetTitle(kApplicationTitle);
  application.SetDefaultFontName(kDefaultFontName);

  AppState state;
  state.runState = kRunStarting;
  {
    // Holds references to `state` and `application`, so it must be destroyed before them.
    AppController controller(platform, detector, state, application, settingsStore);
    // Calling an empty std::function, the default here, would throw.
    if (attachViews) attachViews(controller);
    controller.Startup();
    application.Run();
  }
  return 0;
}

}  // namespace dimwell
