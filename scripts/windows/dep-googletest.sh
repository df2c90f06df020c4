# GoogleTest and GoogleMock, static, from the source the googletest
# package installs: the same version the Linux tests build with.
dep_googletest_version() { dpkg-query -W -f='${Version}' googletest; }

dep_googletest_build() {
  windows_cmake_build /usr/src/googletest "$1/build" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
    -Dgtest_disable_pthreads=OFF
}
