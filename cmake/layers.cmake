# The program's folders are layers, lowest first. A folder uses its own code
# and that of the layers below it, never a layer above it nor another folder
# of its own layer (folders on one line share a layer). The build makes one
# static library per folder that links only the layers below it
# (CMakeLists.txt); IncludeOrder (tests/include_order.cmake) checks every
# #include and LinkOrder (tests/link_order.sh) every symbol against the
# same order. The README's folder table shows it too.
set(SCORVANE_LAYERS
  "platform"
  "model"
  "layout"
  "files playback render"
  "interchange"
  "window"
  "render/gui"
  "widgets files/gui"
  "dialogs"
  "window/gui"
  "app")

# The folders whose code uses Qt; every other folder is Qt-free.
set(SCORVANE_QT_FOLDERS render/gui widgets files/gui dialogs window/gui app)
