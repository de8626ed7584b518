# The follow-up sequence editor over its sequence engine.
target_sources(mox_authoring PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FollowUpSequence.cpp)
target_sources(mox_authoring_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ufrmFollowUps.cpp)
