// user_handle_hog.exe: takes every USER handle the Wine session has left and holds them until it
// is ended. USER handles (windows, menus, icons) come from one table for the whole session, so
// meanwhile every other program's calls that need one fail as they would on a machine whose
// desktop heap is used up. The end-to-end tests use it to make a handler of dimwell.exe fail in
// earnest. It prints the number of handles taken once it holds them all.
#include <windows.h>

#include <cstdio>

int main() {
  // Menus are the smallest USER objects; none is ever freed, the process's end returns them all.
  unsigned long taken = 0;
  while (CreateMenu() != nullptr)
    ++taken;
  std::printf("%lu\n", taken);
  std::fflush(stdout);
  Sleep(INFINITE);
}
