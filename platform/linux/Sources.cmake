# The Linux layer's sources, one list per group (each group's <Group>Api.h says what it emulates
# and what it relies on). Included by platform/, and by whatever builds the layer again
# (fuzz/, a test that builds one group under the sanitizers); paths are absolute.
set(NORBE_LAYER_DIR ${CMAKE_CURRENT_LIST_DIR})
set(NORBE_LAYER_GROUPS core text files process mutex resources gui tray)

set(NORBE_LAYER_CORE_SOURCES core/Errors.cpp core/KernelObject.cpp core/Clock.cpp
  core/ThreadIdentity.cpp)
set(NORBE_LAYER_TEXT_SOURCES text/Names.cpp text/CodePage.cpp text/WildcardMatch.cpp)
set(NORBE_LAYER_FILES_SOURCES
  files/Files.cpp files/FileEntries.cpp files/FileMove.cpp files/Find.cpp)
set(NORBE_LAYER_PROCESS_SOURCES
  process/Process.cpp process/ChildWatch.cpp process/CommandLine.cpp process/CommandLineRules.cpp
  process/ModulePath.cpp process/CurrentProcess.cpp)
set(NORBE_LAYER_MUTEX_SOURCES mutex/Mutex.cpp mutex/RuntimeDir.cpp)
set(NORBE_LAYER_RESOURCES_SOURCES
  resources/Resources.cpp resources/ResourceEnumeration.cpp resources/ResourceFormat.cpp
  resources/ResourceLanguages.cpp resources/ResourceStrings.cpp)
set(NORBE_LAYER_GUI_SOURCES
  gui/WindowTable.cpp gui/Messages.cpp gui/Menus.cpp gui/MenuTemplate.cpp gui/Icons.cpp
  gui/IconBitmap.cpp gui/IconScaling.cpp)
set(NORBE_LAYER_TRAY_SOURCES
  tray/ShellNotify.cpp tray/TrayThread.cpp tray/TrayConnection.cpp tray/X11Library.cpp)

set(NORBE_LAYER_SOURCES)
foreach(group ${NORBE_LAYER_GROUPS})
  string(TOUPPER ${group} GROUP)
  list(TRANSFORM NORBE_LAYER_${GROUP}_SOURCES PREPEND ${NORBE_LAYER_DIR}/)
  list(APPEND NORBE_LAYER_SOURCES ${NORBE_LAYER_${GROUP}_SOURCES})
endforeach()
