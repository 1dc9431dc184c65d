// The conversion of a piece of a file of moves, run in a Web Worker so that
// the page stays responsive, shows progress, and converts several pieces at
// once (batch.js cuts the file and joins the results).
//
// The page starts the worker from a blob holding the text of
// anglesPackageFactory, of batch.js's countLineFeeds and of this function (a
// page opened as a file may not start a worker from a script URL, nor a
// module worker at all), so this function uses nothing from outside itself
// but the two functions it is given.
//
// The conversion is angles-batch's own stream in the package
// (convertLines with csv), on the piece as an input of its own named "-".
//
// Messages in:  {bytes (ArrayBuffer)}, one piece at a time
// Messages out: {output (Uint8Array), messages (string), inputLineFeeds,
//                outputLineFeeds} or {error}
// The LFs are counted here, on as many threads as there are workers, for
// the numbering and the count of rows that joinPieces works out.
function anglesWorkerMain(scope, packageFactory, countLineFeeds) {
  let loading = null;

  function loadPackage() {
    if (!loading) {
      const pkg = packageFactory();
      loading = pkg.init().then(() => pkg);
    }
    return loading;
  }

  scope.onmessage = async (event) => {
    const { bytes } = event.data;
    try {
      const pkg = await loadPackage();
      const input = new Uint8Array(bytes);
      const { output, messages } = pkg.convertLines(input, { csv: true, name: '-' });
      const counts = { inputLineFeeds: countLineFeeds(input), outputLineFeeds: countLineFeeds(output) };
      // The output is a copy out of the module's memory, with a buffer of
      // its own, so it is handed over rather than copied again.
      scope.postMessage({ output, messages, ...counts }, [output.buffer]);
    } catch (error) {
      scope.postMessage({ error: String(error && error.message ? error.message : error) });
    }
  };
}
