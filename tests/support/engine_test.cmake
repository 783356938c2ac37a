# velmorandis_add_engine_test(<name> SOURCES ... LIBS ...)
# A test program of the skin engine with an engine window of the shared support. On
# Linux it links the support's library; on Windows the support's sources are built in
# (its library stands on the Linux toolkit), and the engine programs take turns on
# Wine's one screen and pointer, where their windows would overlap.
function(velmorandis_add_engine_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    set(support ${PROJECT_SOURCE_DIR}/tests/support)
    if(WIN32)
        velmorandis_add_test(${name} RESOURCE_LOCK wine_screen
            SOURCES ${ARG_SOURCES} ${support}/user_interface.cpp ${support}/wait.cpp
                    ${support}/engine_window.cpp
            LIBS ${ARG_LIBS})
        target_include_directories(${name} PRIVATE ${support})
    else()
        velmorandis_add_test(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} test_support_engine)
    endif()
endfunction()
