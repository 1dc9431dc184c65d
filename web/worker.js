// The conversion of a piece of a file of moves, run in a Web Worker so that
// the page stays responsive, shows progress, and converts several pieces at
// once (batch.js cuts the file and joins the results).
//
// The page starts the worker from a blob holding the text of
// anglesPackageFactory and of this function (a page opened as a file may
// not start a worker from a script URL, nor a module worker at all), so
// this function uses nothing from outside itself but the factory it is
// given.
//
// The conversion is angles-batch's own stream in the package
// (convertLines with csv), on the piece as an input of its own named "-".
//
// Messages in:  {id, bytes (ArrayBuffer)}
// Messages out: {id, output (Uint8Array), messages (string)} or {id, error}
function anglesWorkerMain(scope, packageFactory) {
  let loading = null;

  function loadPackage() {
    if (!loading) {
      const pkg = packageFactory();
      loading = pkg.init().then(() => pkg);
    }
    return loading;
  }

  scope.onmessage = async (event) => {
    const { id, bytes } = event.data;
    try {
      const pkg = await loadPackage();
      const { output, messages } = pkg.convertLines(new Uint8Array(bytes), { csv: true, name: '-' });
      // The output is a copy out of the module's memory, with a buffer of
      // its own, so it is handed over rather than copied again.
      scope.postMessage({ id, output, messages }, [output.buffer]);
    } catch (error) {
      scope.postMessage({ id, error: String(error && error.message ? error.message : error) });
    }
  };
}
