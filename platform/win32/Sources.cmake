# The few pieces of the layer that Windows needs beyond its own services, grouped as on Linux.
set(NORBE_LAYER_DIR ${CMAKE_CURRENT_LIST_DIR})
set(NORBE_LAYER_SOURCES
  files/Durability.cpp files/FileIdentity.cpp files/MomentaryFailure.cpp files/ReplacingMove.cpp
  files/MoveLeftovers.cpp files/DirectoryLock.cpp files/LongPath.cpp
  process/StarterProcess.cpp process/ConsoleText.cpp)
list(TRANSFORM NORBE_LAYER_SOURCES PREPEND ${NORBE_LAYER_DIR}/)
