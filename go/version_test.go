package angles_test

import (
	"os"
	"path/filepath"
	"regexp"
	"runtime"
	"testing"

	"angles"
)

// One version: the header's (Version), the linked library's, and the
// project() line of CMakeLists.txt that both are written from.
func TestTheHeaderTheLibraryAndTheProjectHaveOneVersion(t *testing.T) {
	if angles.Version != angles.LibraryVersion() {
		t.Errorf("header %q, library %q", angles.Version, angles.LibraryVersion())
	}
	_, here, _, _ := runtime.Caller(0)
	cmake, err := os.ReadFile(filepath.Join(filepath.Dir(here), "..", "CMakeLists.txt"))
	if err != nil {
		t.Fatal(err)
	}
	project := regexp.MustCompile(`project\(angles VERSION ([0-9]+\.[0-9]+\.[0-9]+)`).FindSubmatch(cmake)
	if project == nil || string(project[1]) != angles.Version {
		t.Errorf("CMakeLists.txt: %q, Version %q", project, angles.Version)
	}
}
