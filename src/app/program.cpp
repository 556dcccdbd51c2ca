#include "app/program.h"

namespace dimwell {

int RunProgram(const platform::Platform& platform, ScreenDetector& detector,
               const std::function<void(TController&)>& attachViews) {
  TApplication application(platform.loop);
  application.SetTitle(kApplicationTitle);
  application.SetDefaultFontName(kDefaultFontName);

  AppState state;
  state.RunState = kRunStarting;
  {
    TController controller(platform, detector, state, application);
    if (attachViews) attachViews(controller);
    controller.Startup();
    application.Run();
  }
  return 0;
}

}  // namespace dimwell
