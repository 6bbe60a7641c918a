// The application's root for now: the script editor opened on a new, empty script.
import { useState, type JSX } from 'react';
import { ScriptEditor } from './editor/ScriptEditor';

export function App(): JSX.Element {
  const [outlinesVisible, setOutlinesVisible] = useState(true);
  return (
    <main className="app">
      <ScriptEditor content="" outlinesVisible={outlinesVisible} onOutlineCreated={() => setOutlinesVisible(true)} />
    </main>
  );
}
