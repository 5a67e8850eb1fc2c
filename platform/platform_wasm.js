// Standard input and output of a program built for WebAssembly, as JavaScript sees them
// (added before emscripten's own code, on the thread that loads the program; the program's
// threads skip it). Input that comes before the program runs waits for it.
//
// - A node program reads its standard input as it comes.
// - In a browser's Web Worker or in node's worker thread (the npm package), each message
//   posted is one or more lines of input, and each line the program writes to standard
//   output is posted back as one message. The package passes its setup in the worker's
//   URL (#{"files": {name: URL}, "args": [...]}, a bundler's names for the program's files and
//   the engine's options) or in node's workerData ({quorvanelArgs}).
//
// Under node the program's .wasm is read from disk: emscripten's loader would take it with
// node's fetch, which reads no files. When the program cannot start (no shared memory on a
// page that is not cross-origin isolated, a file that does not load), the worker raises an
// error event with the reason.
if (!Module['ENVIRONMENT_IS_PTHREAD']) {
  (function () {
    var inNode = typeof process == 'object' && typeof process.versions == 'object' &&
                 typeof process.versions.node == 'string';
    var nodeThreads = inNode ? require('worker_threads') : null;
    var nodePort = nodeThreads && !nodeThreads.isMainThread &&
                   nodeThreads.workerData && nodeThreads.workerData.quorvanelArgs
                   ? nodeThreads.parentPort : null;
    var inWorker = !inNode && typeof importScripts == 'function';
    var waiting = [];  // byte arrays, and null for the end of input
    var running = false;

    function fail(reason) {
      // Thrown outside emscripten's promise chain, so it reaches the worker's owner.
      setTimeout(function () { throw new Error('Quorvanel cannot start: ' + reason); });
    }

    if (inNode) {
      Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
      if (nodePort)
        Module['arguments'] = nodeThreads.workerData.quorvanelArgs;
    } else if (inWorker) {
      if (typeof SharedArrayBuffer == 'undefined')
        throw new Error('Quorvanel cannot start: its threads need shared memory, which this ' +
                        'browser gives only to pages served with the headers ' +
                        'Cross-Origin-Opener-Policy: same-origin and ' +
                        'Cross-Origin-Embedder-Policy: require-corp');
      var setup = {};
      try {
        if (self.location.hash.length > 1)
          setup = JSON.parse(decodeURIComponent(self.location.hash.slice(1)));
      } catch (e) {
        setup = {};
      }
      if (setup.files)
        Module['locateFile'] = function (path, folder) { return setup.files[path] || folder + path; };
      if (setup.args)
        Module['arguments'] = setup.args;
    }
    Module['onAbort'] = function (what) { fail(String(what)); };

    function deliver(bytes) {
      if (bytes === null) {
        Module['_platform_message_end']();
        return;
      }
      var at = Module['_malloc'](bytes.length);
      writeArrayToMemory(bytes, at);
      Module['_platform_message_in'](at, bytes.length);
      Module['_free'](at);
    }

    function take(bytes) {
      if (running)
        deliver(bytes);
      else
        waiting.push(bytes);
    }

    var initialized = Module['onRuntimeInitialized'];
    Module['onRuntimeInitialized'] = function () {
      running = true;
      waiting.forEach(deliver);
      waiting = [];
      if (initialized)
        initialized();
    };

    var encoder = new TextEncoder();
    function takeMessage(data) {
      var text = String(data);
      take(encoder.encode(text.endsWith('\n') ? text : text + '\n'));
    }
    if (nodePort) {
      nodePort.on('message', takeMessage);
      Module['print'] = function (line) { nodePort.postMessage(line); };
    } else if (inNode) {
      process.stdin.on('data', function (chunk) { take(new Uint8Array(chunk)); });
      process.stdin.on('end', function () { take(null); });
    } else if (inWorker) {
      self.onmessage = function (event) { takeMessage(event.data); };
      Module['print'] = function (line) { postMessage(line); };
    }
  })();
}
