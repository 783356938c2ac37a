# velmorandis_add_test(<name> SOURCES ... LIBS ... [TIMEOUT seconds] [RESOURCE_LOCK name]
#                      [EXECUTOR command...])
# One GoogleTest program per subsystem. CTest lists each of its tests as
# "<name>.<Suite>.<Test>", labelled <name>, run on Qt's offscreen platform so that no
# display is needed; TIMEOUT (600 s unless given) bounds each test. EXECUTOR runs the
# program, for listing and for each test, through a command (one that gives it a
# session bus of its own, say).
find_package(GTest REQUIRED)
include(GoogleTest)

function(velmorandis_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;EXECUTOR" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_EXECUTOR)
        # GoogleTest's discovery runs the program through this property, when listing
        # and in each test's command.
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_EXECUTOR}")
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    # Tests holding the same RESOURCE_LOCK (a screen and its pointer) never run at once.
    set(lock)
    if(ARG_RESOURCE_LOCK)
        set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    # Listing runs the program once at build time; sanitizer builds start slowly.
    gtest_discover_tests(${name}
        TEST_PREFIX "${name}."
        DISCOVERY_TIMEOUT 120
        PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            TIMEOUT ${ARG_TIMEOUT}
            LABELS ${name}
            ${lock})
endfunction()

# VELMORANDIS_ONLY limits the build to some folders while others are being worked on,
# e.g. "platform/text;platform/fs;platform/mci;media". Empty builds everything. A
# folder under tests/ or bench/ counts as the subsystem it is named after.
set(VELMORANDIS_ONLY "" CACHE STRING "Folders to build (empty: all)")

function(velmorandis_wanted folder result)
    string(REGEX REPLACE "^(tests|bench)/" "" folder "${folder}")
    set(wanted FALSE)
    if(NOT VELMORANDIS_ONLY OR folder STREQUAL "" OR folder STREQUAL "tools/screenshot")
        set(wanted TRUE)
    endif()
    foreach(item ${VELMORANDIS_ONLY})
        string(FIND "${item}/" "${folder}/" itemUnderFolder)
        string(FIND "${folder}/" "${item}/" folderUnderItem)
        if(itemUnderFolder EQUAL 0 OR folderUnderItem EQUAL 0)
            set(wanted TRUE)
        endif()
    endforeach()
    set(${result} ${wanted} PARENT_SCOPE)
endfunction()

# Adds the sub-folder when it has a CMakeLists.txt and is wanted.
function(velmorandis_add_folder child)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${child})
    velmorandis_wanted("${relative}" wanted)
    if(wanted AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
        add_subdirectory(${child})
    endif()
endfunction()

# Adds every wanted sub-folder of the calling folder that has a CMakeLists.txt and was
# not added already.
function(velmorandis_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    get_property(added DIRECTORY PROPERTY SUBDIRECTORIES)
    foreach(child ${children})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND
           NOT ${CMAKE_CURRENT_SOURCE_DIR}/${child} IN_LIST added)
            velmorandis_add_folder(${child})
        endif()
    endforeach()
endfunction()

# Includes name a header by its folder from the repository root ("platform/fs/files.h"),
# but a library exports only its own folder: <build>/include/<folder_name>/ holds one
# symbolic link, <folder> -> the source folder, and only that directory is the
# library's public include path. A header of a folder whose library is not linked (a
# folder above, or a sibling) is then not found, so an upward include fails to compile.
function(velmorandis_folder_include_dir folder result)
    string(REPLACE "/" "_" name "${folder}")
    set(root ${CMAKE_BINARY_DIR}/include/${name})
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    set(${result} ${root} PARENT_SCOPE)
endfunction()

# Makes the calling folder the public include path of `target`, and nothing else.
function(velmorandis_export_folder target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    velmorandis_folder_include_dir(${folder} dir)
    target_include_directories(${target} PUBLIC ${dir})
endfunction()
