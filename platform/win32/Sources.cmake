# The few pieces of the layer that Windows needs beyond its own services, grouped as on Linux.
set(NORBE_LAYER_DIR ${CMAKE_CURRENT_LIST_DIR})
set(NORBE_LAYER_SOURCES
  ${NORBE_LAYER_DIR}/core/LocalTime.cpp ${NORBE_LAYER_DIR}/files/Durability.cpp
  ${NORBE_LAYER_DIR}/files/FileIdentity.cpp ${NORBE_LAYER_DIR}/files/MomentaryFailure.cpp
  ${NORBE_LAYER_DIR}/files/ReplacingMove.cpp ${NORBE_LAYER_DIR}/files/MoveLeftovers.cpp
  ${NORBE_LAYER_DIR}/files/FileLink.cpp
  ${NORBE_LAYER_DIR}/files/DirectoryLock.cpp ${NORBE_LAYER_DIR}/files/LongPath.cpp
  ${NORBE_LAYER_DIR}/process/StarterProcess.cpp ${NORBE_LAYER_DIR}/process/ConsoleText.cpp)
set(NORBE_LAYER_ENTRY_SOURCE ${NORBE_LAYER_DIR}/process/Entry.cpp)
set(NORBE_LAYER_INTERNAL_DIRS)
